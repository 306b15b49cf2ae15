// The product picker: every product in the engine's order with its icon and blurb. A product that this
// build does not make yet says so and opens nothing.
import { useEffect, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import { loadProducts } from './engine';
import { NOT_BUILT, type Product } from './schema';

// The engine names an icon; the page draws it as a symbol.
const ICONS: Record<string, string> = {
  clock: '◷', puzzle: '⊞', qr: '▦', box: '▣', cake: '♨', key: '⊸', sign: '▭', hash: '#', trophy: '♛', layers: '◫', tag: '◈',
  house: '⌂', bag: '◰', palette: '✎', hinge: '◧', letters: 'A', parametric: '⬡',
};

export const productIcon = (icon: string) => ICONS[icon] ?? '◻';

export function ProductPicker({ bridge, onOpen }: { bridge: Bridge; onOpen(route: string): void }) {
  const [list, setList] = useState<Product[] | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let alive = true;
    loadProducts(bridge).then((rows) => alive && setList(rows), () => alive && setFailed(true));
    return () => {
      alive = false;
    };
  }, [bridge]);
  return (
    <section class="screen products" data-testid="product-picker">
      <header class="screen-head"><h1>What would you like to make?</h1></header>
      {failed ? <p class="lead">The products could not load. Reload the page to try again.</p> : null}
      {list === null && !failed ? <p class="lead">Loading the products…</p> : null}
      <ul class="product-grid">
        {(list ?? []).map((p) => (
          <li key={p.product}>
            <button type="button" class={`product-card ${p.built ? '' : 'not-built'}`} data-product={p.product} aria-disabled={!p.built}
              onClick={() => p.built && onOpen(p.route)}>
              <span class="product-icon" aria-hidden="true">{productIcon(p.icon)}</span>
              <span class="product-name">{p.name}</span>
              <span class="product-blurb">{p.blurb}</span>
              {p.built ? null : <span class="product-later">{p.notBuilt || NOT_BUILT}</span>}
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
