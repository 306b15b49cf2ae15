// Builds the studio's page: bundles the TypeScript of every area's page/ folder with esbuild and lays
// out the static files, ready for the program to embed.
//   node scripts/build-page.mjs --out DIR [--tests DIR]
// assets/pages/* land at the root of DIR (index.html, splash.html), assets/fonts/* under DIR/fonts/;
// every other folder of assets/ lands under DIR/assets/. With --tests, every *.test.ts of a page folder is bundled for node's test
// runner into the tests folder.
import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 ? path.resolve(args[at + 1]) : null;
};
const out = option('--out');
const testsOut = option('--tests');
if (!out) {
  console.error('usage: node scripts/build-page.mjs --out DIR [--tests DIR]');
  process.exit(2);
}

// Writes only what changed so the embedding step and the program are not rebuilt for nothing.
function writeIfChanged(file, bytes) {
  if (fs.existsSync(file) && Buffer.compare(fs.readFileSync(file), bytes) === 0) return;
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
}

function copyTree(from, to) {
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const source = path.join(from, entry.name);
    if (entry.isDirectory()) copyTree(source, path.join(to, entry.name));
    else writeIfChanged(path.join(to, entry.name), fs.readFileSync(source));
  }
}

function findFiles(folder, test, found = []) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    if (entry.name === 'node_modules' || entry.name === 'build' || entry.name.startsWith('.')) continue;
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) findFiles(file, test, found);
    else if (test(file)) found.push(file);
  }
  return found;
}

const common = {
  bundle: true,
  jsx: 'automatic',
  jsxImportSource: 'preact',
  target: 'es2022',
  logLevel: 'warning',
  write: false,
};

const assets = path.join(root, 'assets');
for (const entry of fs.readdirSync(assets, { withFileTypes: true })) {
  if (!entry.isDirectory()) continue;
  // Pages sit at the root and fonts under /fonts (with their licences); everything else under /assets.
  const target =
    entry.name === 'pages' ? out : entry.name === 'fonts' ? path.join(out, 'fonts') : path.join(out, 'assets', entry.name);
  copyTree(path.join(assets, entry.name), target);
}

const page = await esbuild.build({
  ...common,
  entryPoints: {
    studio: path.join(root, 'studio/shell/page/main.tsx'),
    splash: path.join(root, 'studio/shell/page/splash.ts'),
  },
  outdir: path.join(out, 'assets'),
  format: 'iife',
  minify: true,
  sourcemap: false,
});
for (const file of page.outputFiles) writeIfChanged(file.path, Buffer.from(file.contents));

if (testsOut) {
  const tests = findFiles(path.join(root, 'studio'), (f) => f.includes(`${path.sep}page${path.sep}`) && f.endsWith('.test.ts'));
  const built = await esbuild.build({
    ...common,
    entryPoints: Object.fromEntries(tests.map((f) => [path.relative(root, f).replaceAll(path.sep, '__').replace(/\.ts$/, ''), f])),
    outdir: testsOut,
    outExtension: { '.js': '.mjs' },
    format: 'esm',
    platform: 'node',
  });
  fs.rmSync(testsOut, { recursive: true, force: true });
  for (const file of built.outputFiles) writeIfChanged(file.path, Buffer.from(file.contents));
}
