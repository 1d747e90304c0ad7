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
  // Flags written as strings and numbers.
  ['strings', 'reach', [0, 0.3, 0.6, 0.9]],
  // A curve below 0 at its start and above 1 before its end, on every bone and colour channel.
  ['overshoot', 'swing', [0.02, 0.06, 0.1, 0.15, 0.5, 0.8, 0.9, 0.95]],
  // The 5.0 frame form of bone and slot timelines.
  ['form50', 'move', [0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.75, 0.9]],
  // Atlases inside the skeleton, used when no atlas file is given.
  ['embedded', 'slide', [0, 0.25], null, null],
  // Child bones, images and a mesh bent by a surface bone's grid: inside it, beside it and
  // beyond its corners, and a surface on a surface.
  ['surface', 'bend', [0, 0.2, 0.4, 0.6, 0.8, 0.95]],
  // Deform timelines with their own time scale and offset, held at the animation's end.
  ['ffdclock', 'wobble', [0, 0.1, 0.25, 0.4, 0.45]],
  ['ffdclock', 'slow', [0, 0.1, 0.2, 0.3, 0.45]],
  // The node tests' character: display and colour timelines.
  ['hero', 'idle', [0.2, 0.55, 0.9], '../nodes/hero_ske.json', '../nodes/hero_tex.json'],
];
// Exports from the format's demos (exports/SOURCES.md), each animation posed at the start, inside
// and near its end.
const spread = (seconds) => seconds > 0
  ? [0, 0.15, 0.3, 0.5, 0.7, 0.85, 0.97].map((f) => Math.round(f * seconds * 1e4) / 1e4)
  : [0, 0.1, 0.5, 1, 2, 3];
const mecha = ['idle', 'walk', 'attack_01', 'death', 'hit', 'skill_01', 'skill_03', 'skill_03_1', 'skill_04', 'skill_05', 'victory'];
const exportsTable = [
  ['mecha_2903', 'idle'],
  ...mecha.map((animation) => ['mecha_2903', animation, 'mecha_2903d']),
  ['weapon_1000', 'idle'], ['weapon_1000', 'prepare_01'], ['weapon_1000', 'fire_01'],
  ['main', 'idle'],
  ['replace', 'newAnimation'],
  ['2010600a', 'newAnimation'],
  ['bounding_box_tester', '1'], ['bounding_box_tester', '0'],
];
for (const [file, animation, armatureName] of exportsTable) {
  const skeleton = `exports/${file}_ske.json`;
  const data = JSON.parse(readFileSync(join(fixtures, skeleton), 'utf8'));
  const armature = armatureName ? data.armature.find((a) => a.name === armatureName) : data.armature[0];
  const found = armature.animation.find((a) => a.name === animation);
  const rate = armature.frameRate || data.frameRate || 24;
  cases.push([armatureName || file, animation, spread((found.duration || 0) / rate), skeleton, `exports/${file}_tex.json`, armatureName]);
}

const apply = (m, x, y) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
const invert = (m) => {
  const det = m[0] * m[3] - m[1] * m[2];
  const a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
  return [a, b, c, d, -(a * m[4] + c * m[5]), -(b * m[4] + d * m[5])];
};

// The reference's world vertices of one slot.
function referenceVertices(slot, display, bones, boneNames) {
  if (!display) return [];
  if (slot.vertices) return slot.vertices;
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
  const { region, rotated } = slot.frame;
  // The picture's size: a rotated region's packed rectangle is height x width.
  const w = rotated ? region.height : region.width, h = rotated ? region.width : region.height;
  // The reference's pivot is measured on the original picture and moved by a trimmed frame's
  // offset, so it is the packed picture's corner: the picture spans -pivot to -pivot + size.
  const left = -slot.pivot[0], top = -slot.pivot[1];
  return [[left, top], [left + w, top], [left + w, top + h], [left, top + h]].flatMap(([x, y]) => apply(slot.matrix, x, y));
}

let failures = 0, checks = 0;
const fail = (where, what) => {
  ++failures;
  console.log(`FAIL ${where}: ${what}`);
};
const near = (a, b, tol) => Math.abs(a - b) <= tol;
// Per case: the largest difference of positions (pixels) and of matrix axes.
let largest = { pixels: 0, axes: 0 };
const note = (kind, a, b) => {
  if (Number.isFinite(a) && Number.isFinite(b)) largest[kind] = Math.max(largest[kind], Math.abs(a - b));
};

for (const [name, animation, times, skeletonFile, atlasFile, armatureName] of cases) {
  // A null atlas: none is given, the skeleton carries its own.
  const skeleton = join(fixtures, skeletonFile || `${name}_ske.json`);
  const atlas = atlasFile === null ? null : join(fixtures, atlasFile || 'parts_tex.json');
  const file = JSON.parse(readFileSync(skeleton, 'utf8'));
  const armature = armatureName ? file.armature.find((a) => a.name === armatureName) : file.armature[0];
  const chosen = armatureName ? ['--armature', armatureName] : [];
  const boneNames = armature.bone.map((b) => b.name);
  const displays = {};
  for (const skin of armature.skin || []) {
    for (const s of skin.slot || []) for (const d of s.display || []) displays[`${s.name}/${d.name}`] = d;
  }
  let ours;
  try {
    ours = execFileSync(tool, ['pose', skeleton, ...(atlas ? [atlas] : []), '--animation', animation, '--times', times.join(','), ...chosen],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28 }).trim().split('\n').map((l) => JSON.parse(l));
  } catch (e) {
    fail(`${name} ${animation}`, `the tool failed: ${String(e.stderr || e.message).trim()}`);
    continue;
  }
  const theirs = execFileSync(process.execPath, [join(here, 'dragonbones_oracle.mjs'), runtime, skeleton, atlas || '-', animation, times.join(','), ...(armatureName ? [armatureName] : [])], { encoding: 'utf8', maxBuffer: 1 << 28 })
    .trim().split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  largest = { pixels: 0, axes: 0 };
  const failedBefore = failures;
  times.forEach((t, i) => {
    const where = `${name} ${animation} @${t}`;
    const a = ours[i], b = theirs[i];
    for (const bone of boneNames) {
      const x = a.bones[bone], y = b.bones[bone];
      ++checks;
      if (x && y) x.forEach((v, k) => note(k < 4 ? 'axes' : 'pixels', v, y[k]));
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
      if (expected.length === mine.vertices.length) expected.forEach((v, k) => note('pixels', v, mine.vertices[k]));
      const ok = expected.length === mine.vertices.length && expected.every((v, k) => near(v, mine.vertices[k], TOLERANCE));
      if (!ok) fail(where, `slot ${slot.name} vertices ours ${JSON.stringify(mine.vertices)} reference ${JSON.stringify(expected)}`);
    }
  });
  console.log(`${failures > failedBefore ? 'FAILED' : 'ok'} ${name} ${animation}: ${times.length} poses at ${times.join(', ')} s; ` +
    `largest difference ${largest.pixels.toExponential(2)} px, ${largest.axes.toExponential(2)} in the matrix axes`);
}
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
