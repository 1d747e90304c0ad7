// The reference JS runtime posing the benchmark's armatures: prints the mean
// nanoseconds of one frame (every armature advanced by 1/60 s) after warm-up.
//   node skeletal_pose_reference.mjs RUNTIME_JS SKELETON ARMATURES FRAMES
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { makeFactory } from '../tests/skeletal/oracle/reference_adapter.mjs';

const [runtime, skeleton, count, frames] = process.argv.slice(2);
const DB = await import(pathToFileURL(runtime).href);
DB.DragonBones.yDown = true;
const factory = makeFactory(DB);
factory.parseDragonBonesData(JSON.parse(readFileSync(skeleton, 'utf8')), 'bench', 1.0);
factory.parseTextureAtlasData({ imagePath: 'x.png', width: 64, height: 64, SubTexture: [{ name: 'a', x: 0, y: 0, width: 32, height: 32 }] }, {}, 'bench', 1.0);
const armatures = [];
for (let i = 0; i < Number(count); ++i) {
  const a = factory.buildArmature('bench', 'bench', '', 'bench');
  a.animation.play('move', 0);
  a.advanceTime(i * 0.01);
  armatures.push(a);
}
const step = () => { for (const a of armatures) a.advanceTime(1 / 60); };
for (let i = 0; i < 300; ++i) step();
const start = process.hrtime.bigint();
for (let i = 0; i < Number(frames); ++i) step();
const ns = Number(process.hrtime.bigint() - start) / Number(frames);
console.log(`ns_per_frame ${ns}`);
