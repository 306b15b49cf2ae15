// What a section adds to the shared editor: its pieces at the tops of the dock's panels, what follows
// the panels, the pickers above the canvas and the dialog of ready-made designs.
import type { ComponentChildren } from 'preact';
import type { Bridge } from '../bridge';
import type { Toaster } from '../toasts';
import type { Design } from './design';
import type { Dialog } from './dialogs';
import type { FieldLocks } from './dock';
import type { Params, SectionEngine } from './engine';
import type { UserMaterial } from './materials';
import type { EditorSettings } from './settings';
import type { Steps } from './steps';

export interface KitProps {
  bridge: Bridge;
  engine: SectionEngine;
  toaster: Toaster;
  params: Params;
  design: Design;
  settings: EditorSettings;
  steps: Steps;
  locks: FieldLocks;
  // The checks list with its fixes.
  checks: ComponentChildren;
  show(dialog: Dialog): void;
  // The maker's material the record names, when it is one of theirs.
  material: UserMaterial | undefined;
}

export interface SectionKit {
  tops(props: KitProps): Record<string, ComponentChildren>;
  after(props: KitProps): ComponentChildren;
  rails(props: KitProps): ComponentChildren;
  // The idea row's button that opens the ready-made designs.
  ideas(props: KitProps): ComponentChildren;
}
