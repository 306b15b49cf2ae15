// The hinge box's pieces of the shared editor: the size, material, hinge, bend, decoration, layer and
// sheet pieces at the tops of its panels, its four pickers and the preset gallery.
import type { KitProps, SectionKit } from '../editor/kit';
import { SizePicker } from '../editor/section';
import { SheetControls } from '../editor/sheet';
import { DecorationPanel } from './decoration';
import { BendPanel, HingeTools, LayerTable, MaterialPicker, Rails } from './tools';

export const hingeKit: SectionKit = {
  tops({ bridge, engine, toaster, params, design, settings, steps, checks, show, material }: KitProps) {
    const { arranged } = design.layout;
    const { choices, sizes } = design.catalogue;
    const onField = design.onField;
    const onError = (text: string) => toaster.show(text, 'err');
    return {
      dimensions: <SizePicker sizes={sizes} params={params} engine={engine} onPick={steps.applySize} />,
      material: <MaterialPicker bridge={bridge} params={params} choices={choices} onChange={onField} onError={onError} onManage={() => show('materials')} />,
      hinge: <HingeTools engine={engine} params={params} arranged={arranged} choices={choices} busy={steps.busy} onChange={onField} onStep={steps.hingeStep} />,
      bend: <BendPanel arranged={arranged} units={settings.units} material={material}>{checks}</BendPanel>,
      decoration: <DecorationPanel bridge={bridge} params={params} arranged={arranged} onChange={onField} />,
      layers: <LayerTable params={params} choices={choices} onChange={onField} />,
      sheet: <SheetControls engine={engine} params={params} arranged={arranged} choices={choices} onChange={onField} onError={onError} />,
    };
  },
  after: () => null,
  rails: ({ engine, params, design, locks }: KitProps) => (
    <Rails engine={engine} params={params} arranged={design.layout.arranged} choices={design.catalogue.choices} locks={locks} onChange={design.onField} />
  ),
  ideas: ({ show }: KitProps) => (
    <>
      <button type="button" onClick={() => show('gallery')} data-testid="preset-gallery">Preset gallery</button>
      <button type="button" onClick={() => show('hinge-guide')}>Living hinge guide</button>
    </>
  ),
};
