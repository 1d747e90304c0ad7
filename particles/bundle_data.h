#pragma once
// The records of a particle bundle file and of its atlas file, read from JSON.
//
// Sections: BundleData (emitters, sequences and their nested records),
// AtlasData (frames keyed by name, meta), the readers ParseBundleData and
// ParseAtlasData.
//
// Absent keys leave a field at its zero value (absent arrays are empty, absent
// records hold their defaults); unknown keys are ignored. Once read, the
// records are shared read-only by every effect started from them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace kestrova::player::particles {

struct BundleData {
  // Spawn shape parameters.
  struct Params {
    float radius = 0;
    bool radial = false;
    float angle = 0;
    bool uniform = false;
    float width = 0;
    float height = 0;
  };

  // The spawn shape: "box", "circle" or "ring" (exact).
  struct Core {
    std::string type;
    Params params;
  };

  // One entry that starts an emitter (type 0) or a sequence (type 1).
  struct Spawn {
    int type = 0;
    int id = 0;
    float scale = 0;
    std::string containerId;
    bool adoptRotation = false;
  };

  // A particle's event lists.
  struct Spawns {
    std::vector<Spawn> onStart;
    std::vector<Spawn> onHalfway;
    std::vector<Spawn> onBounce;
    std::vector<Spawn> onComplete;
  };

  // The particle picture's parameters.
  struct ComponentParams {
    float animationSpeedMin = 0;
    float animationSpeedMax = 0;
    float anchorX = 0;
    float anchorY = 0;
    bool loop = false;
  };

  // How each particle of one emitter looks and moves.
  struct Settings {
    int componentType = 0;
    std::string componentID;
    ComponentParams componentParams;
    float durationMin = 0, durationMax = 0;
    float distanceMin = 0, distanceMax = 0;
    std::string distanceEase;
    float moveSpeedMin = 0, moveSpeedMax = 0;
    float bounceFacMin = 0, bounceFacMax = 0;
    float frictionMin = 0, frictionMax = 0;
    bool useMotion = false;
    bool useRotation = false;
    bool useAlpha = false;
    bool useScale = false;
    bool useTint = false;
    bool useChilds = false;
    bool useSpawns = false;
    bool stopOnBounce = false;
    bool align = false;
    int blendMode = 0;
    bool addOnTop = false;
    float rotationSpeedMin = 0, rotationSpeedMax = 0;
    bool randomRotationDirection = false;
    bool randomStartRotation = false;
    bool fadeIn = false;
    float fadeInDurationFac = 0;
    std::string fadeInEase;
    float alphaStartMin = 0, alphaStartMax = 0;
    float alphaEndMin = 0, alphaEndMax = 0;
    std::string alphaEase;
    uint32_t tintStart = 0;
    uint32_t tintEnd = 0;
    std::string tintEase;
    bool scaleIn = false;
    float scaleInDurationFac = 0;
    std::string scaleInEase;
    bool uniformScale = false;
    float scaleXStartMin = 0, scaleXStartMax = 0, scaleXEndMin = 0, scaleXEndMax = 0;
    std::string scaleXEase;
    float scaleYStartMin = 0, scaleYStartMax = 0, scaleYEndMin = 0, scaleYEndMax = 0;
    std::string scaleYEase;
    float scaleStartMin = 0, scaleStartMax = 0, scaleEndMin = 0, scaleEndMax = 0;
    std::string scaleEase;
    std::vector<Spawn> childs;
    Spawns spawn;
  };

  // Keys shared by emitters and sequences.
  struct BaseEffect {
    int id = 0;
    std::string name;
    int type = 0;
    std::string containerId;
  };

  struct Emitter : BaseEffect {
    Core core;
    float spawnFrequencyMin = 0, spawnFrequencyMax = 0;
    int maxParticles = 0;
    int spawnCountMin = 0, spawnCountMax = 0;
    float duration = 0;
    bool infinite = false;
    bool useGravity = false;
    float gravity = 0;
    bool useFloor = false;
    float floorY = 0;
    float rotation = 0;
    float autoRotation = 0;
    Settings particleSettings;
    std::vector<Spawn> childs;
  };

  // One step of a sequence.
  struct EffectSettings {
    std::string componentId;
    int componentType = 0;
    float delay = 0;
    ComponentParams componentParams;
    float scaleMin = 0, scaleMax = 0;
    float alphaMin = 0, alphaMax = 0;
    float rotationMin = 0, rotationMax = 0;
    int blendMode = 0;
    int tint = 0;
    float duration = 0;
    std::string containerId;
    std::string triggerValue;
  };

  struct Sequence : BaseEffect {
    float delay = 0;
    float scaleMin = 0, scaleMax = 0;
    std::vector<EffectSettings> effects;
  };

  std::string name;
  std::string spritesheetFilter;
  int maxParticles = 0;
  bool useBlendModes = false;
  std::vector<Emitter> emitters;
  std::vector<Sequence> sequences;

  // First match in file order, or nullptr.
  const Emitter* FindEmitterByName(std::string_view emitterName) const;
  const Emitter* FindEmitter(int emitterId) const;
  const Sequence* FindSequence(int sequenceId) const;
};

struct AtlasData {
  struct Pos {
    float x = 0, y = 0;
  };
  struct Size {
    float w = 0, h = 0;
  };
  struct PosSize {
    float x = 0, y = 0, w = 0, h = 0;
  };

  struct Frame {
    PosSize frame;
    bool rotated = false;
    bool trimmed = false;
    PosSize spriteSourceSize;
    Size sourceSize;
    Pos pivot;
  };

  struct Meta {
    std::string image;
    Size size;
    std::string format;
    std::string version;
    std::string scale;
  };

  // Ordered by key in plain character order, which is also the play order of
  // frame animations.
  std::map<std::string, Frame, std::less<>> frames;
  Meta meta;

  // Exact key, or nullptr.
  const Frame* FindFrame(std::string_view key) const;
  // Every frame whose key begins with prefix, in ascending key order.
  std::vector<const Frame*> FramesWithPrefix(std::string_view prefix) const;
};

// Reads a bundle file. Invalid JSON, or a value of the wrong type or out of
// range for its field, gives an error naming the place.
platform::Result<BundleData> ParseBundleData(std::string_view text);
// Reads an atlas file, with the same rules.
platform::Result<AtlasData> ParseAtlasData(std::string_view text);

}  // namespace kestrova::player::particles
