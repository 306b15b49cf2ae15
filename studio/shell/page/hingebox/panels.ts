// The hinge box's settings panels: titles, field labels, steps, ranges, notes and help texts. Data
// only: what a value implies for the rest of the record is decided by the engine (hingebox_edit).
import type { FieldSpec, PanelSpec } from '../editor/engine';

const length = (key: string, label: string, min: number, max: number, step = 1, help?: string): FieldSpec =>
  ({ key, label, kind: 'length', min, max, step, ...(help ? { help } : {}) });
const count = (key: string, label: string, min: number, max: number, help?: string): FieldSpec =>
  ({ key, label, kind: 'number', min, max, step: 1, ...(help ? { help } : {}) });
const choice = (key: string, label: string, options: [string, string][], help?: string): FieldSpec =>
  ({ key, label, kind: 'choice', options: options.map(([value, text]) => ({ value, label: text })), ...(help ? { help } : {}) });
const flag = (key: string, label: string, help?: string): FieldSpec => ({ key, label, kind: 'flag', ...(help ? { help } : {}) });

export const SHAPES: [string, string][] = [['rect', 'Rounded box'], ['cyl', 'Cylinder'], ['pill', 'Pill case'], ['poly', 'Polygon box']];
export const LIDS: [string, string][] = [['removable', 'Lift-off lid'], ['flip', 'Flip-top lid'], ['cap', 'Cap'], ['fixed', 'Fixed lid'], ['open', 'Open top']];
export const PATTERNS: [string, string][] = [['straight', 'Straight'], ['wave', 'Wave'], ['relief', 'Relief'], ['serpentine', 'Serpentine'], ['honeycomb', 'Honeycomb']];

export const HINGE_PANELS: PanelSpec[] = [
  { id: 'dimensions', title: 'Dimensions', fields: [
    choice('shape', 'Shape', SHAPES),
    length('W', 'Width', 10, 3000, 1, 'Outside width of the box.'),
    length('D', 'Depth', 10, 3000, 1, 'Outside depth of the box.'),
    length('dia', 'Diameter', 10, 3000, 1, 'Outside diameter of a cylinder.'),
    length('H', 'Height', 5, 3000, 1, 'Outside height, base to lid.'),
    length('R', 'Corner radius', 0, 1500, 0.5, 'Radius of the bent corners, measured on the outside.'),
    count('sides', 'Sides', 3, 12, 'Number of sides of a polygon box.'),
    count('cylFlats', 'Flats on a cylinder', 0, 24, 'Flat stretches that carry the tabs of a cylinder.'),
  ] },
  { id: 'material', title: 'Material', fields: [
    length('T', 'Thickness', 0.5, 20, 0.1, 'Measure your sheet: the joints are cut for this thickness.'),
    length('K', 'Kerf', 0, 2, 0.01, 'The width the laser burns away. Cut a 20 mm square and measure it to find it.'),
    length('Ky', 'Kerf along Y', 0, 5, 0.01, 'For a machine that cuts wider along one axis: cut a 20 mm square and measure it across both ways'),
    length('minFeature', 'Smallest feature', 0, 5, 0.1, 'Bars narrower than this char or snap in this material.'),
  ] },
  { id: 'hinge', title: 'Hinge Pattern', note: 'Drag a field label left or right to scrub its value. Hold Shift for bigger steps. Stretch shortens each hinge zone to make up for the cuts opening as the wall bends; raise it only if a test wall comes out too long.', fields: [
    choice('pattern', 'Pattern', PATTERNS),
    choice('cutStyle', 'Cut style', [['slot', 'Slots'], ['line', 'Single lines']]),
    length('slotW', 'Slot width', 0.1, 30, 0.05, 'Width of each cut; the cell width for honeycomb.'),
    length('slit', 'Slit length', 2, 200, 1),
    length('bridge', 'Bridge', 0.5, 50, 0.5, 'Uncut material between two slits of one column.'),
    length('pitch', 'Spacing', 0.5, 30, 0.1, 'Distance between hinge columns.'),
    length('overrun', 'Overrun', 0, 30, 0.5, 'How far the hinge runs past the bend on each side.'),
    length('stretch', 'Stretch', 0, 5, 0.05),
  ] },
  { id: 'joints', title: 'Joints & Fit', note: 'Two halves fits long walls on small beds. Seams land in the middle of flat sides.', fields: [
    length('tabW', 'Tab width', 2, 60, 0.5),
    length('slotClr', 'Slot clearance', 0, 1, 0.05, 'Extra room in the slots so the tabs slide in.'),
    length('lidGap', 'Lid gap', 0, 3, 0.05, 'Play between a lift-off lid and the wall.'),
    flag('baseRing', 'Support ring'),
    length('baseRingW', 'Ring width', 2, 60, 0.5),
    flag('seamFingers', 'Seam fingers'),
    count('split', 'Wall pieces', 1, 2, 'One piece, or two halves for a small bed.'),
  ] },
  { id: 'lid', title: 'Lid', note: 'A flip-top lid is one plate with a living-hinge band across it: the strip behind the band is held by the wall\'s tabs and the rest swings up. A cap slips over the top like a shoebox lid. Steps stack smaller plates on the lid. A finger hole lifts a lid, a knob hole takes a knob\'s screw, a lamp hole an E27 holder; a tissue slot makes a tissue box, a coin slot a money box, and a rim an open top with a frame, with a clear window if you like.', fields: [
    choice('lid', 'Lid', LIDS),
    choice('flipSide', 'Hinge side', [['back', 'Back'], ['left', 'Left'], ['right', 'Right'], ['front', 'Front']]),
    length('lidOver', 'Overhang', 0, 50, 0.5),
    flag('lidLip', 'Lip under the lid'),
    flag('lidLipScore', 'Score the lip'),
    choice('lidHole', 'Hole', [['none', 'None'], ['finger', 'Finger hole'], ['knob', 'Knob hole'], ['tissue', 'Tissue slot'], ['coin', 'Coin slot'], ['rim', 'Rim'], ['lamp', 'Lamp holder (E27)']]),
    flag('lidWindow', 'Clear window'),
    count('lidSteps', 'Steps', 0, 3),
    length('lidStepIn', 'Step inset', 1, 40, 0.5),
  ] },
  { id: 'base', title: 'Base & standing', fields: [
    choice('baseHole', 'Base hole', [['none', 'None'], ['hole', 'Hole'], ['rim', 'Open with a rim']]),
    length('baseHoleD', 'Hole diameter', 2, 200, 0.5),
    flag('hangHoles', 'Hanging holes'),
    flag('upright', 'Stands upright'),
  ] },
  { id: 'dividers', title: 'Dividers', note: 'Dividers split the inside into compartments. They stand in slots in the base, lock together where they cross, and step up onto a support ring.', fields: [
    count('divX', 'Across the width', 0, 12),
    count('divY', 'Across the depth', 0, 12),
    length('divH', 'Height (0: up to the lid)', 0, 3000, 1),
  ] },
  { id: 'fret', title: 'Cut-out pattern', fields: [
    choice('fret', 'Pattern', [['none', 'None'], ['quatrefoil', 'Quatrefoil']]),
    choice('fretOn', 'On', [['both', 'Walls and lid'], ['walls', 'Walls'], ['lid', 'Lid']]),
    length('fretCell', 'Cell', 4, 80, 0.5),
    length('fretBar', 'Bar', 1, 20, 0.5),
  ] },
  { id: 'text', title: 'Text under the box', fields: [
    { key: 'baseText', label: 'Text', kind: 'text' },
    length('baseTextSize', 'Size', 2, 40, 0.5),
  ] },
  { id: 'sheet', title: 'Sheet', note: 'The test strip carries one corner\'s hinge with 15 mm of flat on each side. Cut it first to check the bend in your material.', fields: [
    length('bedW', 'Bed width', 50, 3000, 10),
    length('bedH', 'Bed height', 50, 3000, 10),
    length('gap', 'Spacing', 0, 50, 0.5, 'Room between parts on the sheet.'),
    flag('labels', 'Engrave part names'),
    flag('testStrip', 'Add a bend test strip'),
  ] },
];
