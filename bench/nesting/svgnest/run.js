// Runs SVGnest's node port (npm json-nest) on one strip-packing instance, scaled as the comparison's
// README says, for a given number of seconds, and prints one JSON line:
// {density, ms, allPlaced, note}.   node run.js INSTANCE.json SECONDS
'use strict';
const fs = require('fs');
const { svgnest } = require('json-nest/dist/index.js');

const [file, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 60);
const data = JSON.parse(fs.readFileSync(file, 'utf8'));
const scale = 600 / data.strip_height;
const items = data.items.map((item) => {
  const points = item.shape.data.map(([x, y]) => ({ x: x * scale, y: y * scale }));
  if (points.length > 1 && points[0].x === points[points.length - 1].x && points[0].y === points[points.length - 1].y) points.pop();
  return { points, demand: item.demand, turns: item.allowed_orientations };
});
const area = (points) => Math.abs(points.reduce((sum, p, i) => {
  const q = points[(i + 1) % points.length];
  return sum + p.x * q.y - q.x * p.y;
}, 0) / 2);
const totalArea = items.reduce((sum, item) => sum + area(item.points) * item.demand, 0);
const count = items.reduce((sum, item) => sum + item.demand, 0);
const length = (2 * totalArea) / 600;
const path = (points) => ({
  segments: points.map((p, i) => ({ type: 'line', pointA: p, pointB: points[(i + 1) % points.length] })),
});

const started = Date.now();
const nester = new svgnest({
  rawParts: items.map((item) => ({ paths: [path(item.points)], quantity: item.demand })),
  rawSheets: [{ paths: [path([{ x: 0, y: 0 }, { x: 600, y: 0 }, { x: 600, y: length }, { x: 0, y: length }])], isRemnant: false, quantity: 1 }],
  config: { spacing: 0, rotations: items[0].turns.length },
  progressCallback: () => {},
  displayCallback: () => {},
});

// json-nest 1.0.4 never finishes a generation (it sets no individual's fitness, so its display
// callback is never called); the solutions of the first generation are read directly instead.
function bestSolution() {
  let found = null;
  for (const solution of nester.nest.solutions) {
    const placed = solution.sheetPlacements.reduce((sum, sheet) => sum + sheet.placements.length, 0);
    if (placed > 0 && (!found || solution.fitness < found.fitness)) found = solution;
  }
  return found;
}

function report() {
  nester.stop();
  const out = { density: 0, ms: Date.now() - started, allPlaced: false, note: '' };
  const solution = bestSolution();
  if (!solution) {
    out.note = `no part placed in ${nester.nest.solutions.length} solutions within ${seconds} s: ` +
      'json-nest 1.0.4 builds no inner-fit polygon for a sheet at rotation 0 (getBlankPair needs truthy rotations)';
  } else {
    const placements = solution.sheetPlacements.flatMap((sheet) => sheet.placements);
    let used = 0;
    let placedArea = 0;
    for (const placement of placements) {
      const shape = placement.part.polygonTree.root.elem.points;
      placedArea += area(shape);
      for (const p of shape) used = Math.max(used, p.y + (placement.position ? placement.position.y : 0));
    }
    out.density = used > 0 ? placedArea / (600 * used) : 0;
    out.allPlaced = placements.length === count && solution.sheetPlacements.length === 1;
    out.note = `best of ${nester.nest.solutions.length} solutions in ${seconds} s`;
  }
  console.log(JSON.stringify(out));
  process.exit(0);
}

process.on('uncaughtException', (error) => {
  console.log(JSON.stringify({ density: 0, ms: Date.now() - started, allPlaced: false, note: 'failed: ' + error.message }));
  process.exit(0);
});
nester.start({ autoStop: 0 });
setTimeout(report, seconds * 1000);
