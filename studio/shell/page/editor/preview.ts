// A small drawing of the arranged parts for project thumbnails, as SVG text for an <img>.
import type { Arranged } from './engine';

const escapeAttribute = (text: string): string =>
  text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export function previewSvg(arranged: Arranged | null): string {
  const sheet = arranged?.sheets[0];
  if (!arranged || !sheet) return '';
  const paths = arranged.items
    .filter((item) => item.sheet === 0)
    .flatMap((item) => {
      const part = arranged.parts[item.part];
      return [part?.outline, part?.inner].filter((d): d is string => Boolean(d))
        .map((d) => `<path transform="translate(${item.x} ${item.y})" d="${escapeAttribute(d)}"/>`);
    });
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${sheet.w} ${sheet.h}">` +
    `<rect width="${sheet.w}" height="${sheet.h}" fill="#fdfcf9"/>` +
    `<g fill="none" stroke="#1f2a37" stroke-width="${Math.max(sheet.w, sheet.h) / 300}">${paths.join('')}</g></svg>`;
}

export const svgDataUrl = (svg: string): string => `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
