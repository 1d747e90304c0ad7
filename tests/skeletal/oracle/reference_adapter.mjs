// The reference JS runtime's engine adapter: the drawing hooks draw nothing,
// only the runtime's pose is read.
export function makeFactory(DB) {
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
  return new Factory();
}
