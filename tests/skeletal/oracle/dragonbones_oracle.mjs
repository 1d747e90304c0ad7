// Poses a skeleton with the reference JS runtime (installed from npm, used as a
// black box through its engine-adapter interface) and prints the skeletal
// tool's JSON line shape: bone world matrices, and per slot in draw order its
// display, colour, the slot's world matrix and pivot, its region and the
// deform offsets of a shown mesh (and, for a mesh on a surface bone, its bent vertices).
//   node dragonbones_oracle.mjs RUNTIME_JS SKELETON ATLAS|- ANIMATION T1,T2,... [ARMATURE]
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { makeFactory } from './reference_adapter.mjs';

const [runtimePath, skeletonPath, atlasPath, animation, timesText, armatureName] = process.argv.slice(2);
const DB = await import(pathToFileURL(runtimePath).href);

// Keep the file's y-down space, as the skeletal tool prints it.
DB.DragonBones.yDown = true;
const factory = makeFactory(DB);
const skeleton = JSON.parse(readFileSync(skeletonPath, 'utf8'));
factory.parseDragonBonesData(skeleton, 'oracle', 1.0);
// ATLAS "-": the skeleton's own "textureAtlas" list.
const atlases = atlasPath === '-' ? skeleton.textureAtlas || [] : [JSON.parse(readFileSync(atlasPath, 'utf8'))];
for (const atlas of atlases) factory.parseTextureAtlasData(atlas, {}, 'oracle', 1.0);
const data = factory.getDragonBonesData('oracle');
const armature = factory.buildArmature(armatureName || data.armatureNames[0], 'oracle', '', 'oracle');
const m = (x) => [x.a, x.b, x.c, x.d, x.tx, x.ty];
const armatureData = skeleton.armature.find((a) => a.name === armature.name);
const displays = {};
for (const skin of armatureData.skin || []) {
  for (const s of skin.slot || []) for (const d of s.display || []) displays[`${s.name}/${d.name}`] = d;
}
// A mesh on a surface bone's slot: the engine layer bends each vertex (with its deform offset)
// by the surface's map at that point, which the runtime gives.
const surfaceMesh = (slot, shown, deform) => {
  const d = displays[`${slot.name}/${shown}`];
  if (!(slot.parent instanceof DB.Surface) || !d || d.type !== 'mesh' || d.weights) return null;
  const out = [];
  for (let i = 0; i < d.vertices.length; i += 2) {
    const x = d.vertices[i] + (deform[i] || 0), y = d.vertices[i + 1] + (deform[i + 1] || 0);
    const k = slot.parent._getGlobalTransformMatrix(x, y);
    out.push(k.a * x + k.c * y + k.tx, k.b * x + k.d * y + k.ty);
  }
  return out;
};
for (const t of timesText.split(',').map(Number)) {
  armature.animation.gotoAndStopByTime(animation, t);
  armature.advanceTime(0);
  const bones = {};
  for (const bone of armature.getBones()) bones[bone.name] = m(bone.globalTransformMatrix);
  const slots = armature.getSlots().slice().sort((a, b) => a._zOrder - b._zOrder).map((slot) => {
    const shown = slot.displayIndex >= 0 && slot.displayData ? slot.displayData.name : null;
    const deform = slot._deformVertices && slot._deformVertices.vertices ? Array.from(slot._deformVertices.vertices) : [];
    const texture = slot._textureData;
    const frame = texture ? { rotated: texture.rotated, region: texture.region, frame: texture.frame } : null;
    const c = slot._colorTransform;
    const mix = (mul, off) => Math.min(1, Math.max(0, mul + off / 255));
    const color = [mix(c.redMultiplier, c.redOffset), mix(c.greenMultiplier, c.greenOffset),
      mix(c.blueMultiplier, c.blueOffset), mix(c.alphaMultiplier, c.alphaOffset)];
    const bent = surfaceMesh(slot, shown, deform);
    return { name: slot.name, display: shown, matrix: m(slot.globalTransformMatrix), pivot: [slot._pivotX, slot._pivotY], frame, deform, color,
      ...(bent ? { vertices: bent } : {}) };
  });
  console.log(JSON.stringify({ time: t, bones, slots }));
}
