// The 3D view: every drawn part with an outline, extruded by the material thickness at its place on
// its sheet, the sheets side by side as the canvas shows them. Three.js draws it; the parts come from
// the engine's arrangement. The editor preferences choose one view or four (turnable, top, front,
// side), plain shading or shading with edges, the overall size and whether the view turns by itself
// after a while untouched.
import * as THREE from 'three';
import type { Units } from '../format';
import type { Arranged } from './engine';
import { pathRings } from './paths';
import { overallSize } from './prefs';
import { arrangeSheets } from './view';

export interface ViewerOptions {
  quad: boolean;
  edges: boolean;
  dims: boolean;
  decimals: number;
  units: Units;
  turnWhenIdle: boolean;
}

export interface Viewer {
  show(arranged: Arranged | null): void;
  setOptions(options: ViewerOptions): void;
  dispose(): void;
}

const IDLE_MS = 5000;
const IDLE_TURN_PER_FRAME = 0.003;

export function createViewer(host: HTMLElement, initial: ViewerOptions): Viewer {
  let options = initial;
  const renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setScissorTest(true);
  host.appendChild(renderer.domElement);
  const dims = document.createElement('div');
  dims.className = 'viewer-dims';
  dims.dataset.testid = 'viewer-dims';
  host.appendChild(dims);
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(35, 1, 1, 20000);
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8a8478, 1.6));
  const sun = new THREE.DirectionalLight(0xffffff, 1.4);
  sun.position.set(300, -500, 800);
  scene.add(sun);
  const group = new THREE.Group();
  scene.add(group);
  const material = new THREE.MeshStandardMaterial({ color: 0xd2ad7c, roughness: 0.8 });
  const edgeMaterial = new THREE.LineBasicMaterial({ color: 0x3b3026 });
  let angle = 0.6;
  let frame = 0;
  let radius = 600;
  let size = new THREE.Vector3();
  let idleTimer = 0;

  // The turnable view, or a fixed one: from above, from the front, from the side.
  const place = (view: 'turn' | 'top' | 'front' | 'side', aspect: number) => {
    camera.aspect = aspect;
    camera.updateProjectionMatrix();
    camera.up.set(0, 0, 1);
    if (view === 'turn') camera.position.set(Math.sin(angle) * radius, -Math.cos(angle) * radius, radius * 0.8);
    else if (view === 'top') {
      camera.up.set(0, 1, 0);
      camera.position.set(0, 0, radius * 1.3);
    } else if (view === 'front') camera.position.set(0, -radius * 1.3, 0);
    else camera.position.set(radius * 1.3, 0, 0);
    camera.lookAt(0, 0, 0);
  };
  const render = () => {
    const w = host.clientWidth || 1;
    const h = host.clientHeight || 1;
    const views = options.quad
      ? ([['turn', 0, h / 2], ['top', w / 2, h / 2], ['front', 0, 0], ['side', w / 2, 0]] as const)
      : ([['turn', 0, 0]] as const);
    const vw = options.quad ? w / 2 : w;
    const vh = options.quad ? h / 2 : h;
    for (const [view, x, y] of views) {
      renderer.setViewport(x, y, vw, vh);
      renderer.setScissor(x, y, vw, vh);
      place(view, vw / vh);
      renderer.render(scene, camera);
    }
  };
  const redraw = () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(render);
  };

  // After a while untouched the view turns slowly, until the next touch.
  const idleTurn = () => {
    if (!options.turnWhenIdle) return;
    angle += IDLE_TURN_PER_FRAME;
    render();
    frame = requestAnimationFrame(idleTurn);
  };
  const touched = () => {
    cancelAnimationFrame(frame);
    window.clearTimeout(idleTimer);
    if (options.turnWhenIdle) idleTimer = window.setTimeout(() => (frame = requestAnimationFrame(idleTurn)), IDLE_MS);
  };

  const resize = () => {
    renderer.setSize(host.clientWidth || 1, host.clientHeight || 1);
    render();
  };
  const observer = new ResizeObserver(resize);
  observer.observe(host);

  let dragging: number | null = null;
  const release = () => (dragging = null);
  renderer.domElement.addEventListener('pointerdown', (e) => {
    dragging = e.clientX;
    touched();
  });
  window.addEventListener('pointerup', release);
  renderer.domElement.addEventListener('pointermove', (e) => {
    if (dragging === null) return;
    angle += (e.clientX - dragging) * 0.01;
    dragging = e.clientX;
    touched();
    redraw();
  });

  const showDims = () => {
    dims.hidden = !options.dims || size.lengthSq() === 0;
    dims.textContent = dims.hidden ? '' : overallSize(size, options.decimals, options.units);
  };

  let arrangedNow: Arranged | null = null;
  const build = () => {
    for (const child of [...group.children]) {
      group.remove(child);
      (child as THREE.Mesh).geometry?.dispose();
    }
    const box = new THREE.Box3();
    const arranged = arrangedNow;
    const sheets = arranged ? arrangeSheets(arranged.sheets, { w: 1, h: 1 }).placed : [];
    for (const item of arranged?.items ?? []) {
      const part = arranged!.parts[item.part];
      const [outline] = pathRings(part?.outline);
      if (!outline || outline.length < 3) continue;
      const shape = new THREE.Shape(outline.map(([x, y]) => new THREE.Vector2(x, -y)));
      for (const hole of pathRings(part.inner)) shape.holes.push(new THREE.Path(hole.map(([x, y]) => new THREE.Vector2(x, -y))));
      const geometry = new THREE.ExtrudeGeometry(shape, { depth: arranged!.thickness, bevelEnabled: false });
      const mesh = new THREE.Mesh(geometry, material);
      const sheet = sheets[item.sheet] ?? { x: 0, y: 0 };
      mesh.position.set(sheet.x + item.x, -(sheet.y + item.y), 0);
      group.add(mesh);
      if (options.edges) {
        const edges = new THREE.LineSegments(new THREE.EdgesGeometry(geometry, 30), edgeMaterial);
        edges.position.copy(mesh.position);
        group.add(edges);
      }
      box.expandByObject(mesh);
    }
    group.position.set(0, 0, 0);
    size = box.isEmpty() ? new THREE.Vector3() : box.getSize(new THREE.Vector3());
    if (!box.isEmpty()) {
      const centre = box.getCenter(new THREE.Vector3());
      group.position.set(-centre.x, -centre.y, 0);
      radius = Math.max(200, size.length() * 1.2);
    }
    showDims();
    render();
  };

  resize();
  touched();
  return {
    show(arranged) {
      arrangedNow = arranged;
      build();
    },
    setOptions(next) {
      const rebuild = next.edges !== options.edges;
      options = next;
      if (rebuild) build();
      else {
        showDims();
        render();
      }
      touched();
    },
    dispose() {
      cancelAnimationFrame(frame);
      window.clearTimeout(idleTimer);
      window.removeEventListener('pointerup', release);
      observer.disconnect();
      renderer.dispose();
      renderer.domElement.remove();
      dims.remove();
      edgeMaterial.dispose();
      material.dispose();
    },
  };
}
