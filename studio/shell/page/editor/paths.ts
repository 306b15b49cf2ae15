// The points of path data made of M, L, A and Z commands (what the engines write for parts), one list
// per subpath; an arc counts by its end point. Used where shapes are built from points rather than
// drawn (the 3D view).
export function pathRings(d: string | undefined): [number, number][][] {
  if (!d) return [];
  const rings: [number, number][][] = [];
  for (const [, command, args] of d.matchAll(/([MLAZ])([^MLAZ]*)/gi)) {
    const numbers = args.match(/-?\d*\.?\d+(?:e[-+]?\d+)?/gi)?.map(Number) ?? [];
    const upper = command.toUpperCase();
    if (upper === 'M') rings.push([]);
    const ring = rings[rings.length - 1];
    if (!ring || upper === 'Z') continue;
    const step = upper === 'A' ? 7 : 2;
    for (let i = 0; i + step <= numbers.length; i += step) ring.push([numbers[i + step - 2], numbers[i + step - 1]]);
  }
  return rings.filter((ring) => ring.length > 0);
}
