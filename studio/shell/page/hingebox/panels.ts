// The hinge box's settings panels: titles, notes and the order of their fields. Everything about a
// field (label, kind, range, step, unit, help, choices) comes from the engine's field table
// (hingebox_choices.fields), and which fields show for a record, labels that depend on it and what a
// value implies for the rest of the record are decided by the engine (hingebox_update).
import type { FieldSpec, PanelSpec } from '../editor/engine';

// A field as the engine's table describes it: the field the editor draws, with the panel it belongs to.
export interface EngineField extends FieldSpec {
  section: string;
}

// The pickers above the canvas: shape, lid, hinge pattern and hinge style.
export const SHAPES: [string, string, string?][] = [
  ['rect', 'Rounded', 'Rounded rectangle'], ['pill', 'Pill', 'Stadium / pill'], ['poly', 'Polygon', 'Rounded polygon'], ['cyl', 'Cylinder'],
];
export const LIDS: [string, string, string?][] = [
  ['open', 'Open tray', 'No lid'], ['fixed', 'Fixed lid', 'A lid joined to the walls'], ['removable', 'Lift-off', 'A lid with a lip that lifts off'],
  ['flip', 'Flip-top lid'], ['cap', 'Cap lid'],
];

type Layout = Omit<PanelSpec, 'fields'> & { keys: string[] };

// Panels the editor fills itself (the bend analysis with the checks, the decorations, the layer
// switches) have no fields of this list or only some of them. A field of the engine's table that
// names a panel but is not listed here comes last on that panel.
const LAYOUT: Layout[] = [
  { id: 'dimensions', title: 'Dimensions', keys: ['W', 'D', 'dia', 'H', 'R', 'sides', 'cylFlats'] },
  { id: 'material', title: 'Material', resetKeys: ['material', 'gamma'], keys: ['T', 'K', 'Ky', 'minFeature'] },
  { id: 'hinge', title: 'Hinge Pattern', note: 'Drag a field label left or right to scrub its value. Hold Shift for bigger steps. Stretch shortens each hinge zone to make up for the cuts opening as the wall bends; raise it only if a test wall comes out too long.',
    keys: ['cutStyle', 'slotW', 'slit', 'bridge', 'pitch', 'overrun', 'stretch'] },
  { id: 'bend', title: 'Bend Analysis', keys: [] },
  { id: 'joints', title: 'Joints & Fit', note: 'Two halves fits long walls on small beds. Seams land in the middle of flat sides.',
    keys: ['tabW', 'slotClr', 'lidGap', 'baseRing', 'baseRingW', 'seamFingers', 'split'] },
  { id: 'lid', title: 'Lid', note: 'A flip-top lid is one plate with a living-hinge band across it: the strip behind the band is held by the wall\'s tabs and the rest swings up. A cap slips over the top like a shoebox lid. Steps stack smaller plates on the lid. A finger hole lifts a lid, a knob hole takes a knob\'s screw, a lamp hole an E27 holder; a tissue slot makes a tissue box, a coin slot a money box, and a rim an open top with a frame, with a clear window if you like.',
    keys: ['flipSide', 'flipBand', 'flipFixed', 'capH', 'lidOver', 'lidLip', 'lidLipScore', 'lidHole', 'lidHoleD', 'lidHoleW', 'lidWindow', 'lidSteps', 'lidStepIn'] },
  { id: 'base', title: 'Base & standing', keys: ['baseHole', 'baseHoleD', 'baseHoleW', 'hangHoles', 'upright'] },
  { id: 'dividers', title: 'Dividers', note: 'Dividers split the inside into compartments. They stand in slots in the base, lock together where they cross, and step up onto a support ring.',
    keys: ['divX', 'divY', 'divH'] },
  { id: 'fret', title: 'Cut-out pattern',
    help: 'A decorative pattern cut through the parts you choose (or engraved or scored), clear of their edges, holes and engraving.',
    note: 'On the walls the pattern fills the flat stretches between the hinges, clear of the part names. Cut patterns go through the lid and its lip; engraved and scored ones mark only the lid. A lid with a rim opening stays plain.',
    keys: ['fret', 'fretMotif', 'fretOn', 'fretShape', 'fretSize', 'fretMark', 'fretCell', 'fretBar'] },
  { id: 'text', title: 'Text under the box',
    note: 'Engraved (filled) or scored (outlines) in the middle of the base, as vectors, so any laser program reads it. Long text shrinks to fit inside the walls. Put the engraved side down when you assemble.',
    keys: ['baseText', 'baseTextFont', 'baseTextSize', 'baseTextMark'] },
  { id: 'decoration', title: 'Decoration', resetKeys: ['ornaments'], keys: [] },
  { id: 'layers', title: 'Layers', resetKeys: ['layers'], keys: ['labels'] },
  { id: 'sheet', title: 'Sheet', resetKeys: ['fit'], note: 'The test strip carries one corner\'s hinge with 15 mm of flat on each side. Cut it first to check the bend in your material.',
    keys: ['bedW', 'bedH', 'gap', 'fit.sheets', 'testStrip'] },
];

// The panels with the engine's fields in them, in the order above.
export function hingePanels(fields: EngineField[]): PanelSpec[] {
  const byKey = new Map(fields.map((field) => [field.key, field]));
  return LAYOUT.map(({ keys, ...panel }) => {
    const listed = keys.flatMap((key) => byKey.get(key) ?? []);
    const more = fields.filter((field) => field.section === panel.id && !keys.includes(field.key));
    return { ...panel, fields: [...listed, ...more].map(({ section: _, ...drawn }) => drawn) };
  });
}
