// The hinge box's settings panels: titles, field labels, steps, ranges, notes and help texts. Data
// only: which fields show for a record, labels that depend on it and what a value implies for the
// rest of the record are decided by the engine (hingebox_update).
import type { FieldSpec, PanelSpec } from '../editor/engine';

type Extra = Partial<Pick<FieldSpec, 'help' | 'automatic' | 'unit' | 'max'>>;

const length = (key: string, label: string, min: number, step: number, extra: Extra = {}): FieldSpec =>
  ({ key, label, kind: 'length', min, max: 3000, step, ...extra });
const count = (key: string, label: string, min: number, max: number, extra: Extra = {}): FieldSpec =>
  ({ key, label, kind: 'number', min, max, step: 1, ...extra });
const choice = (key: string, label: string, options: [string, string, string?][], help?: string): FieldSpec =>
  ({ key, label, kind: 'choice', options: options.map(([value, text, title]) => ({ value, label: text, ...(title ? { title } : {}) })), ...(help ? { help } : {}) });
const flag = (key: string, label: string, help?: string): FieldSpec => ({ key, label, kind: 'flag', ...(help ? { help } : {}) });

// The pickers above the canvas: shape, lid, hinge pattern and hinge style.
export const SHAPES: [string, string, string?][] = [
  ['rect', 'Rounded', 'Rounded rectangle'], ['pill', 'Pill', 'Stadium / pill'], ['poly', 'Polygon', 'Rounded polygon'], ['cyl', 'Cylinder'],
];
export const LIDS: [string, string, string?][] = [
  ['open', 'Open tray', 'No lid'], ['fixed', 'Fixed lid', 'A lid joined to the walls'], ['removable', 'Lift-off', 'A lid with a lip that lifts off'],
  ['flip', 'Flip-top lid'], ['cap', 'Cap lid'],
];

const MOTIFS: [string, string][] = [
  ['heart', 'Heart'], ['hearts', 'Two hearts'], ['star', 'Star'], ['stars', 'Stars'], ['sparkle', 'Sparkle'], ['balloon', 'Balloon'],
  ['balloons', 'Balloons'], ['crown', 'Crown'], ['rings', 'Wedding rings'], ['moon', 'Crescent'], ['moonstar', 'Crescent and star'],
  ['lantern', 'Lantern'], ['mosque', 'Mosque'], ['cap', 'Graduation cap'], ['feet', 'Baby feet'], ['stroller', 'Pram'], ['paw', 'Paw'],
  ['tree', 'Christmas tree'], ['snowflake', 'Snowflake'], ['laurel', 'Laurel wreath'], ['flame', 'Flame'], ['cup', 'Trophy cup'],
  ['gift', 'Gift'], ['cake', 'Cake'], ['cupcake', 'Cupcake'], ['flower', 'Flower'], ['butterfly', 'Butterfly'], ['note', 'Music note'],
  ['bell', 'Bell'], ['key', 'Key'], ['house', 'House'], ['sun', 'Sun'], ['cloud', 'Cloud'], ['infinity', 'Infinity'], ['leaf', 'Leaf'],
  ['gem', 'Diamond'], ['mandala', 'Mandala'], ['girih', 'Girih star'], ['compass', 'Compass rose'], ['treeoflife', 'Tree of life'],
  ['triquetra', 'Celtic knot'], ['lotus', 'Lotus'], ['olive', 'Olive branch'], ['anchor', 'Anchor'], ['mountains', 'Mountains'],
  ['fleur', 'Fleur-de-lis'], ['dreamcatcher', 'Dreamcatcher'], ['paisley', 'Paisley'],
];

// Panels the editor fills itself (the bend analysis with the checks, the decorations, the layer
// switches) have no fields of this list or only some of them.
export const HINGE_PANELS: PanelSpec[] = [
  { id: 'dimensions', title: 'Dimensions', fields: [
    length('W', 'Width', 10, 1, { help: 'Outside width of the box.' }),
    length('D', 'Depth', 10, 1, { help: 'Outside depth of the box.' }),
    length('dia', 'Diameter', 20, 1, { help: 'Outside diameter of the cylinder.' }),
    length('H', 'Height', 10, 1, { help: 'Outside height, base and lid plates included.' }),
    length('R', 'Radius', 1, 0.5, { help: 'Outside radius of the bent corners.' }),
    count('sides', 'Sides', 3, 12),
    count('cylFlats', 'Tab flats', 3, 16, { help: 'Flat stretches of a cylinder, one tab each.' }),
  ] },
  { id: 'material', title: 'Material', resetKeys: ['material', 'gamma'], fields: [
    length('T', 'Thick', 0.5, 0.1, { max: 30, help: 'Measure your sheet: the joints are cut for this thickness.' }),
    length('K', 'Kerf', 0, 0.01, { max: 5, help: 'The width the laser burns away.' }),
    length('Ky', 'Kerf Y', 0, 0.01, { max: 5, help: 'The width the laser burns away across horizontal edges.' }),
    length('minFeature', 'Min feature', 0, 0.1, { max: 50, help: 'The narrowest bar your material holds; 0 uses the usual 0.9 mm.' }),
  ] },
  { id: 'hinge', title: 'Hinge Pattern', note: 'Drag a field label left or right to scrub its value. Hold Shift for bigger steps. Stretch shortens each hinge zone to make up for the cuts opening as the wall bends; raise it only if a test wall comes out too long.', fields: [
    choice('cutStyle', 'Cut style', [
      ['slot', 'Slots', 'Each cut is a round-ended slot of set width; edge cuts become notches in the outline'],
      ['line', 'Single line', 'Each cut is a single laser line (kerf width only)'],
    ]),
    length('slotW', 'Slot width', 0.2, 0.05, { max: 20 }),
    length('slit', 'Slit', 3, 0.5, { help: 'Target slit length.' }),
    length('bridge', 'Bridge', 0.5, 0.25, { max: 100, help: 'Uncut material between the slits of one column.' }),
    length('pitch', 'Spacing', 0.5, 0.05, { max: 100, help: 'Distance between neighbouring columns.' }),
    length('overrun', 'Overrun', 0, 0.5, { max: 100, help: 'How far a hinge zone reaches past the corner onto the flat sides.' }),
    { key: 'stretch', label: 'Stretch %', kind: 'number', min: 0, max: 8, step: 0.5, unit: '%' },
  ] },
  { id: 'bend', title: 'Bend Analysis', fields: [] },
  { id: 'joints', title: 'Joints & Fit', note: 'Two halves fits long walls on small beds. Seams land in the middle of flat sides.', fields: [
    length('tabW', 'Tab width', 3, 0.5),
    length('slotClr', 'Slot play', -0.5, 0.05, { max: 5, help: 'Clearance added to every tab slot.' }),
    length('lidGap', 'Lid gap', 0, 0.05, { max: 10, help: 'Clearance of the lid lip, the support ring and a cap.' }),
    flag('baseRing', 'Support ring', 'A ring glued on the base, inside the wall, so the bottom of the hinge has a shoulder to sit on'),
    length('baseRingW', 'Ring width', 3, 0.5, { max: 40 }),
    flag('seamFingers', 'Seam fingers', 'The two ends of the wall lock together with fingers'),
    { ...choice('split', 'Wall pieces', [['1', 'One strip'], ['2', 'Two halves']]), numeric: true },
  ] },
  { id: 'lid', title: 'Lid', note: 'A flip-top lid is one plate with a living-hinge band across it: the strip behind the band is held by the wall\'s tabs and the rest swings up. A cap slips over the top like a shoebox lid. Steps stack smaller plates on the lid. A finger hole lifts a lid, a knob hole takes a knob\'s screw, a lamp hole an E27 holder; a tissue slot makes a tissue box, a coin slot a money box, and a rim an open top with a frame, with a clear window if you like.', fields: [
    choice('flipSide', 'Hinge side', [['back', 'Back'], ['left', 'Left'], ['right', 'Right'], ['front', 'Front']]),
    length('flipBand', 'Hinge band', 4, 0.5, { max: 300, automatic: true, help: 'How wide the lid\'s living-hinge band is. Wider opens further; the automatic width targets an estimated 105°. Verify on a material test strip.' }),
    length('flipFixed', 'Fixed strip', 3, 0.5, { max: 200, automatic: true, help: 'The strip behind the band that the wall\'s tabs hold.' }),
    length('capH', 'Cap height', 12, 1, { automatic: true, help: 'How far the cap comes down over the box, top included.' }),
    length('lidOver', 'Overhang', 0, 0.5, { max: 100, help: 'The lid plate is this much larger than the box all round.' }),
    flag('lidLip', 'Lip under the lid', 'A second plate under the lid that sits inside the walls and keeps it in place'),
    flag('lidLipScore', 'Score the lip on the lid', 'Marks the lip\'s outline on the lid, so the lip lines up when you glue it. Put the scored side down.'),
    choice('lidHole', 'Hole', [['none', 'None'], ['finger', 'Finger hole'], ['knob', 'Knob hole'], ['tissue', 'Tissue slot'], ['coin', 'Coin slot'], ['rim', 'Rim'], ['lamp', 'Lamp holder (E27)']]),
    length('lidHoleD', 'Hole size', 1, 0.5, { max: 500, automatic: true }),
    length('lidHoleW', 'Slot width', 1, 0.5, { max: 200, automatic: true }),
    flag('lidWindow', 'Clear window', 'A clear acrylic plate under the rim: a display box or a display cabinet'),
    count('lidSteps', 'Steps', 0, 3, { help: 'Smaller plates stacked on the lid, for a stepped top.' }),
    length('lidStepIn', 'Step size', 1, 0.5, { max: 60, help: 'How much smaller each step is all round.' }),
  ] },
  { id: 'base', title: 'Base & standing', fields: [
    choice('baseHole', 'Opening', [
      ['none', 'None'],
      ['hole', 'Hole', 'A round hole in the middle: a lamp cord, or to drain a planter'],
      ['rim', 'Open', 'An open bottom with a rim round the edge: a lamp shade or a sleeve'],
    ]),
    length('baseHoleD', 'Hole size', 2, 0.5, { max: 500 }),
    length('baseHoleW', 'Bottom rim', 1, 0.5, { max: 200, automatic: true }),
    flag('hangHoles', 'Hanging holes', 'Two keyhole slots near the top of the base, to hang the box on two screws: a wall cabinet or a wall planter'),
    flag('upright', 'Stand it up (cabinet)', 'Shows the box stood on its side.'),
  ] },
  { id: 'dividers', title: 'Dividers', note: 'Dividers split the inside into compartments. They stand in slots in the base, lock together where they cross, and step up onto a support ring.', fields: [
    count('divX', 'Across width', 0, 8),
    count('divY', 'Across depth', 0, 8),
    length('divH', 'Height', 0, 1, { help: '0 or the full height: up to the lid.' }),
  ] },
  { id: 'fret', title: 'Cut-out pattern',
    help: 'A decorative pattern cut through the parts you choose (or engraved or scored), clear of their edges, holes and engraving.',
    note: 'This build cannot draw cut-out patterns yet. The settings stay with your design, and the checks say the pattern was left out.',
    fields: [
      choice('fret', 'Pattern', [['none', 'None'], ['lattice', 'Diamond lattice'], ['floral', 'Floral rosettes'], ['quatrefoil', 'Moroccan quatrefoil'],
        ['honeycomb', 'Honeycomb'], ['circles', 'Circles'], ['stars', 'Stars'], ['leaves', 'Woven leaves'], ['motif', 'A motif (yours or from the library)']],
      'The shape of the holes; None leaves the parts plain. A motif repeats a shape from the library, or your own picture or words; your own tile repeats a whole picture or SVG edge to edge, joined across the seams.'),
      choice('fretMotif', 'Motif', MOTIFS, 'The shape that repeats: one from the library, a picture of yours (traced into outlines) or your own words.'),
      choice('fretOn', 'Put it on', [['both', 'All of them'], ['lid', 'Lid'], ['walls', 'Walls']]),
      choice('fretShape', 'Shape', [['full', 'Whole face'], ['circle', 'Circle'], ['heart', 'Heart'], ['star', 'Star'], ['hexagon', 'Hexagon'], ['diamond', 'Diamond']],
        'Fill the whole face, or only a shape in its middle: a circle, heart, star, hexagon or diamond.'),
      { key: 'fretSize', label: 'Shape size', kind: 'number', min: 20, max: 100, step: 1, unit: '%', help: 'The shape\'s size as a share of the face.' },
      choice('fretMark', 'Mark', [['cut', 'Cut out'], ['engrave', 'Engrave'], ['score', 'Score']],
        'Cut the pattern through, engrave it, or score its outlines. Engraved and scored patterns keep the part closed and strong.'),
      length('fretCell', 'Pattern size', 4, 0.5, { max: 120, help: 'How far the pattern repeats; larger shapes cut faster.' }),
      length('fretBar', 'Bar width', 0.5, 0.25, { max: 20, help: 'The narrowest material left between holes; keep it at least the material thickness for wood.' }),
    ] },
  { id: 'text', title: 'Text under the box',
    note: 'Engraved (filled) or scored (outlines) in the middle of the base, as vectors, so any laser program reads it. Long text shrinks to fit inside the walls. Put the engraved side down when you assemble.',
    help: 'This build cannot set the text in a font yet. The text stays with your design, and the checks say it was left out.',
    fields: [
      { key: 'baseText', label: 'Text under the box', kind: 'text' },
      { key: 'baseTextFont', label: 'Font', kind: 'text' },
      length('baseTextSize', 'Letter height', 1.5, 0.5, { max: 40 }),
      choice('baseTextMark', 'Mark', [['engrave', 'Engrave'], ['score', 'Score']]),
    ] },
  { id: 'decoration', title: 'Decoration', resetKeys: ['ornaments'], fields: [] },
  { id: 'layers', title: 'Layers', resetKeys: ['layers'], fields: [flag('labels', 'Engrave part names', 'Engrave each part\'s name on it.')] },
  { id: 'sheet', title: 'Sheet', resetKeys: ['fit'], note: 'The test strip carries one corner\'s hinge with 15 mm of flat on each side. Cut it first to check the bend in your material.', fields: [
    length('bedW', 'Bed W', 50, 10),
    length('bedH', 'Bed H', 50, 10),
    length('gap', 'Spacing', 0, 0.5, { max: 100, help: 'Room between parts on the sheet.' }),
    count('fit.sheets', 'Sheets', 1, 20, { help: 'How many sheets the resized design must fit.' }),
    flag('testStrip', 'Add a bend test strip'),
  ] },
];
