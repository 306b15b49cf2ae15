// A generator's editor at "/editor/<product>": the product's row names the generator; its schema
// loads once, then the shared editor draws it. A product this build does not make, or a generator that
// does not load, says so instead of opening a broken editor.
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import { Editor } from '../editor/editor';
import type { Toaster } from '../toasts';
import { generatorEngine, loadProducts, loadSchema } from './engine';
import { generatorKit } from './kit';
import { NOT_BUILT, type GeneratorSchema } from './schema';

type Loading = { state: 'loading'; name: string } | { state: 'failed'; message: string } | { state: 'ready'; schema: GeneratorSchema };

export const LOAD_FAILED = 'This generator could not load. Reload the page to try again.';

export function GeneratorEditor({ bridge, product, toaster, active, onTitle }: {
  bridge: Bridge; product: string; toaster: Toaster; active: boolean; onTitle(title: string): void;
}) {
  const [loading, setLoading] = useState<Loading>({ state: 'loading', name: '' });
  useEffect(() => {
    let alive = true;
    setLoading({ state: 'loading', name: '' });
    (async () => {
      const row = (await loadProducts(bridge)).find((p) => p.product === product);
      if (!row?.generator) return { state: 'failed', message: row ? row.notBuilt || NOT_BUILT : `There is no product “${product}”.` } as const;
      if (!row.built) return { state: 'failed', message: row.notBuilt || NOT_BUILT } as const;
      if (alive) setLoading({ state: 'loading', name: row.name });
      return { state: 'ready', schema: await loadSchema(bridge, row.generator) } as const;
    })().then((done) => alive && setLoading(done), () => alive && setLoading({ state: 'failed', message: LOAD_FAILED }));
    return () => {
      alive = false;
    };
  }, [bridge, product]);
  const schema = loading.state === 'ready' ? loading.schema : null;
  const engine = useMemo(() => (schema ? generatorEngine(bridge, schema) : null), [schema]);
  const kit = useMemo(() => (schema ? generatorKit(schema) : null), [schema]);
  if (loading.state === 'failed')
    return (
      <div class="editor-loading" role="alert" data-testid="generator-failed">
        <p>{loading.message}</p>
        <a href="#/products">Choose another product</a>
      </div>
    );
  if (!engine || !kit) {
    const name = loading.state === 'loading' ? loading.name : '';
    return <div class="editor-loading" data-testid="generator-loading">{name ? `Loading ${name}…` : 'Loading…'}</div>;
  }
  return <Editor key={engine.product} bridge={bridge} engine={engine} kit={kit} toaster={toaster} active={active} onTitle={onTitle} handle={() => {}} />;
}
