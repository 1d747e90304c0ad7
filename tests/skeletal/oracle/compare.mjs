// Compares the skeletal tool's poses with the reference JS runtime's over the
// table of small exports below. Bones: world matrices. Slots: draw order,
// shown display, colour, and world vertices, which the reference gives through the
// slot's world matrix and pivot (images, trimmed frames placed by their frame
// offsets), its deform offsets (meshes) or its bones' world matrices (weighted
// meshes, skinned linearly by the file's weights and bone poses).
//   node compare.mjs TOOL FIXTURE_DIR RUNTIME_JS
// Exits 77 (skipped) when the runtime is not installed.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const [tool, fixtures, runtime] = process.argv.slice(2);
if (!runtime || !existsSync(runtime)) {
  console.log(`reference runtime not installed (${runtime}); run scripts/install-deps`);
  process.exit(77);
}
const here = dirname(fileURLToPath(import.meta.url));
const TOLERANCE = 1e-3;  // atlas pixels
const LINEAR = 1e-5;     // matrix axes: 1e-3 pixels 100 pixels out

const cases = [
  ['mesh_weights', 'bend', [0, 0.2, 0.4]],
  ['deform', 'wobble', [0, 0.25, 0.4]],
  ['ik_positive', 'reach', [0, 0.3, 0.9]],
  ['ik_negative', 'reach', [0, 0.3, 0.9]],
  ['ik_one', 'reach', [0, 0.5]],
  ['easing', 'ease', [0.1, 0.25, 0.7, 1.2, 1.75]],
  ['seam', 'turn', [0, 0.1, 0.25, 0.4]],
  ['zorder', 'shuffle', [0.1, 0.6]],
  ['frames', 'still', [0]],
  ['inherit', 'grow', [0, 0.3, 0.75]],
  // The node tests' character: display and colour timelines.
  ['hero', 'idle', [0.2, 0.55, 0.9], '../nodes/hero_ske.json', '../nodes/hero_tex.json'],
];

const apply = (m, x, y) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
const invert = (m) => {
  const det = m[0] * m[3] - m[1] * m[2];
  const a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
  return [a, b, c, d, -(a * m[4] + c * m[5]), -(b * m[4] + d * m[5])];
};

// The reference's world vertices of one slot.
function referenceVertices(slot, display, bones, boneNames) {
  if (!display) return [];
  if (display.type === 'mesh') {
    const v = display.vertices;
    const out = [];
    if (!display.weights) {
      for (let i = 0; i < v.length; i += 2) {
        out.push(...apply(slot.matrix, v[i] + (slot.deform[i] || 0), v[i + 1] + (slot.deform[i + 1] || 0)));
      }
      return out;
    }
    const pose = {};
    for (let i = 0; i < display.bonePose.length; i += 7) pose[display.bonePose[i]] = display.bonePose.slice(i + 1, i + 7);
    const slotPose = display.slotPose || [1, 0, 0, 1, 0, 0];
    let at = 0;
    for (let i = 0; i < v.length; i += 2) {
      const p = apply(slotPose, v[i], v[i + 1]);
      const n = display.weights[at++];
      let x = 0, y = 0;
      for (let k = 0; k < n; ++k) {
        const bone = display.weights[at++], w = display.weights[at++];
        const local = apply(invert(pose[bone]), p[0], p[1]);
        const world = apply(bones[boneNames[bone]], local[0], local[1]);
        x += world[0] * w;
        y += world[1] * w;
      }
      out.push(x, y);
    }
    return out;
  }
  if (!slot.frame) return [];
  const { region, frame, rotated } = slot.frame;
  // The picture's size: a rotated region's packed rectangle is height x width.
  const w = rotated ? region.height : region.width, h = rotated ? region.width : region.height;
  // The reference places the pivot over the packed picture; trimmed frames sit inside their original size.
  const fx = slot.pivot[0] / w, fy = slot.pivot[1] / h;
  let left = -slot.pivot[0], top = -slot.pivot[1];
  if (frame) {
    left = -fx * frame.width - frame.x;
    top = -fy * frame.height - frame.y;
  }
  return [[left, top], [left + w, top], [left + w, top + h], [left, top + h]].flatMap(([x, y]) => apply(slot.matrix, x, y));
}

let failures = 0, checks = 0;
const fail = (where, what) => {
  ++failures;
  console.log(`FAIL ${where}: ${what}`);
};
const near = (a, b, tol) => Math.abs(a - b) <= tol;

for (const [name, animation, times, skeletonFile, atlasFile] of cases) {
  const skeleton = join(fixtures, skeletonFile || `${name}_ske.json`), atlas = join(fixtures, atlasFile || 'parts_tex.json');
  const file = JSON.parse(readFileSync(skeleton, 'utf8'));
  const armature = file.armature[0];
  const boneNames = armature.bone.map((b) => b.name);
  const displays = {};
  for (const skin of armature.skin || []) {
    for (const s of skin.slot || []) for (const d of s.display || []) displays[`${s.name}/${d.name}`] = d;
  }
  const ours = execFileSync(tool, ['pose', skeleton, atlas, '--animation', animation, '--times', times.join(',')], { encoding: 'utf8' })
    .trim().split('\n').map((l) => JSON.parse(l));
  const theirs = execFileSync(process.execPath, [join(here, 'dragonbones_oracle.mjs'), runtime, skeleton, atlas, animation, times.join(',')], { encoding: 'utf8' })
    .trim().split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  times.forEach((t, i) => {
    const where = `${name} ${animation} @${t}`;
    const a = ours[i], b = theirs[i];
    for (const bone of boneNames) {
      const x = a.bones[bone], y = b.bones[bone];
      ++checks;
      const ok = x && y && x.every((v, k) => near(v, y[k], k < 4 ? LINEAR : TOLERANCE));
      if (!ok) fail(where, `bone ${bone}: ours ${JSON.stringify(x)} reference ${JSON.stringify(y)}`);
    }
    const drawn = b.slots.filter((s) => s.display !== null);
    const order = (list) => list.map((s) => s.name).join(',');
    ++checks;
    if (order(a.slots.filter((s) => s.display !== null)) !== order(drawn)) {
      fail(where, `draw order ours ${order(a.slots)} reference ${order(drawn)}`);
    }
    for (const slot of drawn) {
      const mine = a.slots.find((s) => s.name === slot.name);
      ++checks;
      if (!mine || mine.display !== slot.display) {
        fail(where, `slot ${slot.name} shows ${mine && mine.display}, reference ${slot.display}`);
        continue;
      }
      ++checks;
      if (!slot.color.every((v, k) => near(v, mine.color[k], 1e-4))) {
        fail(where, `slot ${slot.name} colour ours ${JSON.stringify(mine.color)} reference ${JSON.stringify(slot.color)}`);
      }
      const expected = referenceVertices(slot, displays[`${slot.name}/${slot.display}`], b.bones, boneNames);
      const ok = expected.length === mine.vertices.length && expected.every((v, k) => near(v, mine.vertices[k], TOLERANCE));
      if (!ok) fail(where, `slot ${slot.name} vertices ours ${JSON.stringify(mine.vertices)} reference ${JSON.stringify(expected)}`);
    }
  });
}
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
