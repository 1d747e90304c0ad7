// Poses a skeleton with the reference JS runtime (installed from npm, used as a
// black box through its engine-adapter interface) and prints the skeletal
// tool's JSON line shape: bone world matrices, and per slot in draw order its
// display, the slot's world matrix and the deform offsets of a shown mesh.
//   node dragonbones_oracle.mjs RUNTIME_JS SKELETON ATLAS ANIMATION T1,T2,...
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [runtimePath, skeletonPath, atlasPath, animation, timesText] = process.argv.slice(2);
const DB = await import(pathToFileURL(runtimePath).href);

class Events {
  hasDBEventListener() { return false; }
  dispatchDBEvent() {}
  addDBEventListener() {}
  removeDBEventListener() {}
}
class Proxy extends Events {
  dbInit(armature) { this._armature = armature; }
  dbClear() {}
  dbUpdate() {}
  dispose() {}
  get armature() { return this._armature; }
  get animation() { return this._armature.animation; }
}
class Texture extends DB.TextureData {
  static toString() { return '[class OracleTexture]'; }
}
class Atlas extends DB.TextureAtlasData {
  static toString() { return '[class OracleAtlas]'; }
  createTexture() { return DB.BaseObject.borrowObject(Texture); }
}
// The drawing hooks draw nothing: only the runtime's pose is read.
class Slot extends DB.Slot {
  static toString() { return '[class OracleSlot]'; }
  _initDisplay() {}
  _disposeDisplay() {}
  _onUpdateDisplay() {}
  _addDisplay() {}
  _replaceDisplay() {}
  _removeDisplay() {}
  _updateZOrder() {}
  _updateVisible() {}
  _updateBlendMode() {}
  _updateColor() {}
  _updateFrame() {}
  _updateMesh() {}
  _updateGlueMesh() {}
  _updateTransform() {}
  _identityTransform() {}
}
class Factory extends DB.BaseFactory {
  constructor() {
    super();
    this._dragonBones = new DB.DragonBones(new Events());
  }
  _buildTextureAtlasData(data) { return data !== null ? data : DB.BaseObject.borrowObject(Atlas); }
  _buildArmature(pkg) {
    const armature = DB.BaseObject.borrowObject(DB.Armature);
    armature.init(pkg.armature, new Proxy(), {}, this._dragonBones);
    return armature;
  }
  _buildSlot(pkg, slotData, armature) {
    const slot = DB.BaseObject.borrowObject(Slot);
    slot.init(slotData, armature, {}, {});
    return slot;
  }
}

// Keep the file's y-down space, as the skeletal tool prints it.
DB.DragonBones.yDown = true;
const factory = new Factory();
factory.parseDragonBonesData(JSON.parse(readFileSync(skeletonPath, 'utf8')), 'oracle', 1.0);
factory.parseTextureAtlasData(JSON.parse(readFileSync(atlasPath, 'utf8')), {}, 'oracle', 1.0);
const data = factory.getDragonBonesData('oracle');
const armature = factory.buildArmature(data.armatureNames[0], 'oracle', '', 'oracle');
const m = (x) => [x.a, x.b, x.c, x.d, x.tx, x.ty];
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
    return { name: slot.name, display: shown, matrix: m(slot.globalTransformMatrix), pivot: [slot._pivotX, slot._pivotY], frame, deform };
  });
  console.log(JSON.stringify({ time: t, bones, slots }));
}
