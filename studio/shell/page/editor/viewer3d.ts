// The 3D view: every drawn part with an outline, extruded by the material thickness at its place on
// its sheet, the sheets side by side as the canvas shows them. Three.js draws it; the parts come from
// the engine's arrangement.
import * as THREE from 'three';
import type { Arranged } from './engine';
import { pathRings } from './paths';
import { arrangeSheets } from './view';

export interface Viewer {
  show(arranged: Arranged | null): void;
  dispose(): void;
}

export function createViewer(host: HTMLElement): Viewer {
  const renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  host.appendChild(renderer.domElement);
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(35, 1, 1, 20000);
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8a8478, 1.6));
  const sun = new THREE.DirectionalLight(0xffffff, 1.4);
  sun.position.set(300, -500, 800);
  scene.add(sun);
  const group = new THREE.Group();
  scene.add(group);
  const material = new THREE.MeshStandardMaterial({ color: 0xd2ad7c, roughness: 0.8 });
  let angle = 0.6;
  let frame = 0;

  const resize = () => {
    const w = host.clientWidth || 1;
    const h = host.clientHeight || 1;
    renderer.setSize(w, h);
    camera.aspect = w / h;
    camera.updateProjectionMatrix();
  };
  const observer = new ResizeObserver(resize);
  observer.observe(host);
  resize();

  let radius = 600;
  const render = () => {
    camera.position.set(Math.sin(angle) * radius, -Math.cos(angle) * radius, radius * 0.8);
    camera.up.set(0, 0, 1);
    camera.lookAt(0, 0, 0);
    renderer.render(scene, camera);
  };
  let dragging: number | null = null;
  renderer.domElement.addEventListener('pointerdown', (e) => (dragging = e.clientX));
  window.addEventListener('pointerup', () => (dragging = null));
  renderer.domElement.addEventListener('pointermove', (e) => {
    if (dragging === null) return;
    angle += (e.clientX - dragging) * 0.01;
    dragging = e.clientX;
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(render);
  });

  return {
    show(arranged) {
      for (const child of [...group.children]) {
        group.remove(child);
        (child as THREE.Mesh).geometry?.dispose();
      }
      const box = new THREE.Box3();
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
        box.expandByObject(mesh);
      }
      if (!box.isEmpty()) {
        const centre = box.getCenter(new THREE.Vector3());
        group.position.set(-centre.x, -centre.y, 0);
        radius = Math.max(200, box.getSize(new THREE.Vector3()).length() * 1.2);
      }
      render();
    },
    dispose() {
      cancelAnimationFrame(frame);
      observer.disconnect();
      renderer.dispose();
      renderer.domElement.remove();
    },
  };
}
