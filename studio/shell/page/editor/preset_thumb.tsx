// A preset's drawing from the engine, shown as a picture (never as markup in the page).
import { useEffect, useState } from 'preact/hooks';
import type { SectionEngine } from './engine';
import { svgDataUrl } from './preview';

export function PresetThumb({ engine, id }: { engine: SectionEngine; id: string }) {
  const [svg, setSvg] = useState('');
  useEffect(() => {
    let alive = true;
    engine.presetThumbnail(id).then((drawn) => alive && setSvg(drawn), () => {});
    return () => {
      alive = false;
    };
  }, [id]);
  return <span class="gallery-thumb">{svg ? <img alt="" src={svgDataUrl(svg)} /> : null}</span>;
}
