// The points of path data made of M, L and Z commands (what the engines write for parts), one list
// per subpath; used where shapes are built from points rather than drawn (the 3D view).
export function pathRings(d: string | undefined): [number, number][][] {
  if (!d) return [];
  const rings: [number, number][][] = [];
  for (const piece of d.split(/(?=M)/)) {
    const numbers = piece.match(/-?\d*\.?\d+(?:e[-+]?\d+)?/gi)?.map(Number) ?? [];
    const ring: [number, number][] = [];
    for (let i = 0; i + 1 < numbers.length; i += 2) ring.push([numbers[i], numbers[i + 1]]);
    if (ring.length > 0) rings.push(ring);
  }
  return rings;
}
