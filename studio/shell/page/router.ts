// Hash routing: "#/settings?tab=x" has the path "/settings" and the query "tab=x".

export function routePath(hash: string): string {
  const body = hash.replace(/^#/, '');
  const path = body.split('?')[0];
  return path === '' ? '/' : path;
}

export function routeSearch(hash: string): string {
  const at = hash.indexOf('?');
  return at < 0 ? '' : hash.slice(at + 1);
}

export interface Router {
  path(): string;
  search(): string;
  navigate(path: string, options?: { replace?: boolean }): void;
  subscribe(listener: () => void): () => void;
}

export function hashRouter(): Router {
  return {
    path: () => routePath(window.location.hash),
    search: () => routeSearch(window.location.hash),
    navigate(path, options) {
      const hash = `#${path}`;
      if (options?.replace) window.history.replaceState(null, '', hash);
      else window.location.hash = hash;
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    },
    subscribe(listener) {
      window.addEventListener('hashchange', listener);
      return () => window.removeEventListener('hashchange', listener);
    },
  };
}

// What the Design section shows for a path: the product picker, or the editor of one product ("/" is
// the hinge box's, as it always was). Other paths are not the Design section's.
export type DesignView = { products: true } | { product: string };

export function designView(path: string): DesignView | null {
  if (path === '/') return { product: 'hinge' };
  if (path === '/products') return { products: true };
  const editor = /^\/editor\/([a-z0-9-]+)$/.exec(path);
  return editor ? { product: editor[1] } : null;
}
