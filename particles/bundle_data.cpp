/*
 * Turns JSON text into typed records and looks up entries in the result. Parse builds a JSON tree
 * and passes its root to a Reader, which calls the Visit overload for the record; Visit calls the
 * Reader back with each key and field. The field's type then selects a ReadValue overload, and
 * records, arrays and maps repeat the cycle one level down. The current object, the path and the
 * failure flag are shared by the whole descent, so each level must restore what it changed before
 * the next sibling is read. A record reaches the caller only when the whole walk succeeded.
 */
#include "particles/bundle_data.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/json_budget.h"

namespace kestrova::player::particles {
namespace {

using Json = nlohmann::json;

// Each record lists its keys once; the reader walks that list.
template <typename V>
void Visit(V& v, BundleData::Params& r) {
  // The string must match the JSON key exactly, case included. A field without a line here keeps
  // its default even when the file holds a value for it, and no error is raised.
  v("radius", r.radius);
  v("radial", r.radial);
  v("angle", r.angle);
  v("uniform", r.uniform);
  v("width", r.width);
  v("height", r.height);
}

template <typename V>
void Visit(V& v, BundleData::Core& r) {
  v("type", r.type);
  v("params", r.params);
}

template <typename V>
void Visit(V& v, BundleData::Spawn& r) {
  v("type", r.type);
  v("id", r.id);
  // An entry that leaves this key out gets scale 0, not 1.
  v("scale", r.scale);
  v("containerId", r.containerId);
  v("adoptRotation", r.adoptRotation);
}

template <typename V>
void Visit(V& v, BundleData::Spawns& r) {
  v("onStart", r.onStart);
  v("onHalfway", r.onHalfway);
  v("onBounce", r.onBounce);
  v("onComplete", r.onComplete);
}

template <typename V>
void Visit(V& v, BundleData::ComponentParams& r) {
  v("animationSpeedMin", r.animationSpeedMin);
  v("animationSpeedMax", r.animationSpeedMax);
  v("anchorX", r.anchorX);
  v("anchorY", r.anchorY);
  v("loop", r.loop);
}

template <typename V>
void Visit(V& v, BundleData::Settings& r) {
  v("componentType", r.componentType);
  // Spelled with a capital D here, while EffectSettings reads "componentId". Lookup is
  // case-sensitive, so the other spelling would count as an unknown key.
  v("componentID", r.componentID);
  v("componentParams", r.componentParams);
  v("durationMin", r.durationMin);
  v("durationMax", r.durationMax);
  v("distanceMin", r.distanceMin);
  v("distanceMax", r.distanceMax);
  v("distanceEase", r.distanceEase);
  v("moveSpeedMin", r.moveSpeedMin);
  v("moveSpeedMax", r.moveSpeedMax);
  v("bounceFacMin", r.bounceFacMin);
  v("bounceFacMax", r.bounceFacMax);
  v("frictionMin", r.frictionMin);
  v("frictionMax", r.frictionMax);
  v("useMotion", r.useMotion);
  v("useRotation", r.useRotation);
  v("useAlpha", r.useAlpha);
  v("useScale", r.useScale);
  v("useTint", r.useTint);
  v("useChilds", r.useChilds);
  v("useSpawns", r.useSpawns);
  v("stopOnBounce", r.stopOnBounce);
  v("align", r.align);
  v("blendMode", r.blendMode);
  v("addOnTop", r.addOnTop);
  v("rotationSpeedMin", r.rotationSpeedMin);
  v("rotationSpeedMax", r.rotationSpeedMax);
  v("randomRotationDirection", r.randomRotationDirection);
  v("randomStartRotation", r.randomStartRotation);
  v("fadeIn", r.fadeIn);
  v("fadeInDurationFac", r.fadeInDurationFac);
  v("fadeInEase", r.fadeInEase);
  v("alphaStartMin", r.alphaStartMin);
  v("alphaStartMax", r.alphaStartMax);
  v("alphaEndMin", r.alphaEndMin);
  v("alphaEndMax", r.alphaEndMax);
  v("alphaEase", r.alphaEase);
  v("tintStart", r.tintStart);
  v("tintEnd", r.tintEnd);
  v("tintEase", r.tintEase);
  v("scaleIn", r.scaleIn);
  v("scaleInDurationFac", r.scaleInDurationFac);
  v("scaleInEase", r.scaleInEase);
  v("uniformScale", r.uniformScale);
  v("scaleXStartMin", r.scaleXStartMin);
  v("scaleXStartMax", r.scaleXStartMax);
  v("scaleXEndMin", r.scaleXEndMin);
  v("scaleXEndMax", r.scaleXEndMax);
  v("scaleXEase", r.scaleXEase);
  v("scaleYStartMin", r.scaleYStartMin);
  v("scaleYStartMax", r.scaleYStartMax);
  v("scaleYEndMin", r.scaleYEndMin);
  v("scaleYEndMax", r.scaleYEndMax);
  v("scaleYEase", r.scaleYEase);
  v("scaleStartMin", r.scaleStartMin);
  v("scaleStartMax", r.scaleStartMax);
  v("scaleEndMin", r.scaleEndMin);
  v("scaleEndMax", r.scaleEndMax);
  v("scaleEase", r.scaleEase);
  v("childs", r.childs);
  v("spawn", r.spawn);
}

// Has its own name because Visit(v, r) on an Emitter or Sequence would pick the overload for that
// derived type again and recurse without end.
template <typename V>
void VisitBase(V& v, BundleData::BaseEffect& r) {
  v("id", r.id);
  v("name", r.name);
  v("type", r.type);
  v("containerId", r.containerId);
}

template <typename V>
void Visit(V& v, BundleData::Emitter& r) {
  // Fields are read in the order of these calls, not in file order, so with several bad values in
  // one emitter the error names the one visited first.
  VisitBase(v, r);
  v("core", r.core);
  v("spawnFrequencyMin", r.spawnFrequencyMin);
  v("spawnFrequencyMax", r.spawnFrequencyMax);
  v("maxParticles", r.maxParticles);
  v("spawnCountMin", r.spawnCountMin);
  v("spawnCountMax", r.spawnCountMax);
  v("duration", r.duration);
  v("infinite", r.infinite);
  v("useGravity", r.useGravity);
  v("gravity", r.gravity);
  v("useFloor", r.useFloor);
  v("floorY", r.floorY);
  v("rotation", r.rotation);
  v("autoRotation", r.autoRotation);
  v("particleSettings", r.particleSettings);
  v("childs", r.childs);
}

template <typename V>
void Visit(V& v, BundleData::EffectSettings& r) {
  v("componentId", r.componentId);
  v("componentType", r.componentType);
  v("delay", r.delay);
  v("componentParams", r.componentParams);
  v("scaleMin", r.scaleMin);
  v("scaleMax", r.scaleMax);
  v("alphaMin", r.alphaMin);
  v("alphaMax", r.alphaMax);
  v("rotationMin", r.rotationMin);
  v("rotationMax", r.rotationMax);
  v("blendMode", r.blendMode);
  // This tint is a signed int and accepts at most 2147483647, while tintStart and tintEnd in
  // Settings are unsigned and go up to 4294967295.
  v("tint", r.tint);
  v("duration", r.duration);
  v("containerId", r.containerId);
  v("triggerValue", r.triggerValue);
}

template <typename V>
void Visit(V& v, BundleData::Sequence& r) {
  VisitBase(v, r);
  v("delay", r.delay);
  v("scaleMin", r.scaleMin);
  v("scaleMax", r.scaleMax);
  v("effects", r.effects);
}

template <typename V>
void Visit(V& v, BundleData& r) {
  v("name", r.name);
  v("spritesheetFilter", r.spritesheetFilter);
  v("maxParticles", r.maxParticles);
  v("useBlendModes", r.useBlendModes);
  v("emitters", r.emitters);
  v("sequences", r.sequences);
}

template <typename V>
void Visit(V& v, AtlasData::Pos& r) {
  v("x", r.x);
  v("y", r.y);
}

template <typename V>
void Visit(V& v, AtlasData::Size& r) {
  v("w", r.w);
  v("h", r.h);
}

template <typename V>
void Visit(V& v, AtlasData::PosSize& r) {
  v("x", r.x);
  v("y", r.y);
  v("w", r.w);
  v("h", r.h);
}

template <typename V>
void Visit(V& v, AtlasData::Frame& r) {
  v("frame", r.frame);
  v("rotated", r.rotated);
  v("trimmed", r.trimmed);
  v("spriteSourceSize", r.spriteSourceSize);
  v("sourceSize", r.sourceSize);
  v("pivot", r.pivot);
}

template <typename V>
void Visit(V& v, AtlasData::Meta& r) {
  v("image", r.image);
  v("size", r.size);
  v("format", r.format);
  v("version", r.version);
  // Read as text: "scale": "1" is accepted, but a bare 1 fails with "meta.scale: expected a
  // string".
  v("scale", r.scale);
}

template <typename V>
void Visit(V& v, AtlasData& r) {
  v("frames", r.frames);
  v("meta", r.meta);
}

// Fills records from a parsed document; stops at the first value that does
// not fit its field and keeps a message with the path to it.
class Reader {
 public:
  template <typename Record>
  bool ReadRoot(const Json& json, Record& record) {
    return ReadValue(json, record);
  }

  const std::string& error() const { return error_; }

  // Called by Visit for each key of a record.
  template <typename T>
  void operator()(const char* key, T& field) {
    if (failed_) return;
    auto it = current_->find(key);
    // An explicit null counts as absent too. This holds for record keys only: a null inside an
    // array or as a map value goes straight to ReadValue and fails.
    if (it == current_->end() || it->is_null()) return;  // absent: keep the default
    // The path grows on the way down and is cut back to this length afterwards. For the third
    // emitter's radius it reads "emitters[2].core.params.radius".
    const size_t mark = path_.size();
    path_ += path_.empty() ? "" : ".";
    path_ += key;
    // After a failure the path is left as it is, since the message is already built and failed_
    // makes every later key return at once.
    if (ReadValue(*it, field)) path_.resize(mark);
  }

 private:
  bool Fail(std::string_view expected) {
    failed_ = true;
    error_ = fmt::format("{}: expected {}", path_.empty() ? "root" : path_, expected);
    return false;
  }

  bool ReadValue(const Json& j, bool& out) {
    if (!j.is_boolean()) return Fail("true or false");
    out = j.get<bool>();
    return true;
  }

  bool ReadValue(const Json& j, float& out) {
    if (!j.is_number()) return Fail("a number");
    const double d = j.get<double>();
    // Checked before the cast because converting a double outside float's range is undefined. 1e39
    // is refused here, while 1e-50 passes and becomes 0.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return Fail("a number within float range");
    out = static_cast<float>(d);
    return true;
  }

  // Whole numbers, also when written with a fractional part of zero.
  bool ReadWhole(const Json& j, double lo, double hi, double& out) {
    // The JSON library reports unsigned values as integers too, so they are separated first. Read
    // as int64_t, 18446744073709551615 would turn into -1 and pass the range check of an int
    // field.
    if (j.is_number_integer() || j.is_number_unsigned()) {
      if (j.is_number_unsigned()) {
        const auto u = j.get<uint64_t>();
        // lo needs no test here because both callers pass a lower bound of 0 or less.
        if (static_cast<double>(u) > hi) return false;
        out = static_cast<double>(u);
        return true;
      }
      const auto i = j.get<int64_t>();
      if (static_cast<double>(i) < lo || static_cast<double>(i) > hi) return false;
      out = static_cast<double>(i);
      return true;
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      // 3.0 and 1e3 pass as 3 and 1000; 3.5 fails because its floor is 3.
      if (!std::isfinite(d) || std::floor(d) != d || d < lo || d > hi) return false;
      out = d;
      return true;
    }
    return false;
  }

  bool ReadValue(const Json& j, int& out) {
    // A double holds every 32-bit integer exactly, so one helper serves int and uint32_t without
    // rounding, and its range check keeps the casts below defined.
    double d = 0;
    if (!ReadWhole(j, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), d))
      return Fail("a whole number from -2147483648 to 2147483647");
    out = static_cast<int>(d);
    return true;
  }

  bool ReadValue(const Json& j, uint32_t& out) {
    double d = 0;
    if (!ReadWhole(j, 0, std::numeric_limits<uint32_t>::max(), d))
      return Fail("a whole number from 0 to 4294967295");
    out = static_cast<uint32_t>(d);
    return true;
  }

  bool ReadValue(const Json& j, std::string& out) {
    if (!j.is_string()) return Fail("a string");
    out = j.get<std::string>();
    return true;
  }

  template <typename T>
  bool ReadValue(const Json& j, std::vector<T>& out) {
    if (!j.is_array()) return Fail("an array");
    out.clear();
    out.reserve(j.size());
    const size_t mark = path_.size();
    for (size_t i = 0; i < j.size(); ++i) {
      path_ += fmt::format("[{}]", i);
      // The element is created in place with its defaults and then filled, so keys missing from an
      // array entry behave as they do elsewhere. A failure leaves a partly filled vector, which
      // Parse discards with the record.
      if (!ReadValue(j[i], out.emplace_back())) return false;
      path_.resize(mark);
    }
    return true;
  }

  template <typename T>
  bool ReadValue(const Json& j, std::map<std::string, T, std::less<>>& out) {
    if (!j.is_object()) return Fail("an object");
    out.clear();
    const size_t mark = path_.size();
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Keys are quoted in brackets because frame names may contain dots, as in
      // frames["spark_1.png"].pivot.x.
      path_ += fmt::format("[\"{}\"]", it.key());
      if (!ReadValue(it.value(), out[it.key()])) return false;
      path_.resize(mark);
    }
    return true;
  }

  // Catches the types that no overload above fits better. Such a type needs a Visit overload, or
  // the code does not compile.
  template <typename Record>
  bool ReadValue(const Json& j, Record& out) {
    if (!j.is_object()) return Fail("an object");
    // Nested records move current_ to their own object. Without the restore, the remaining keys of
    // the outer record would be looked up in the inner one.
    const Json* saved = current_;
    current_ = &j;
    Visit(*this, out);
    current_ = saved;
    return !failed_;
  }

  const Json* current_ = nullptr;
  std::string path_;
  std::string error_;
  // Nothing clears this flag, so a Reader serves one document; Parse makes a new one for each
  // call.
  bool failed_ = false;
};

template <typename Record>
platform::Result<Record> Parse(std::string_view text, std::string_view what) {
  auto read = platform::JsonBudget::ForCopiedTree(text.size()).Parse(text);
  if (!read) return platform::Result<Record>::Fail(fmt::format("{}: {}", what, read.error()));
  Json& json = *read;
  // Starts at its defaults, so an empty object {} parses successfully, while a top-level array
  // fails with "root: expected an object".
  Record record;
  Reader reader;
  if (!reader.ReadRoot(json, record))
    return platform::Result<Record>::Fail(fmt::format("{}: {}", what, reader.error()));
  return record;
}

}  // namespace

// The pointer refers into emitters and holds only while the bundle lives and that vector is
// unchanged. An empty name matches the first emitter that has none.
const BundleData::Emitter* BundleData::FindEmitterByName(std::string_view emitterName) const {
  for (const auto& e : emitters)
    if (e.name == emitterName) return &e;
  return nullptr;
}

// An emitter without an id key has id 0, so a search for 0 can match it.
const BundleData::Emitter* BundleData::FindEmitter(int emitterId) const {
  for (const auto& e : emitters)
    if (e.id == emitterId) return &e;
  return nullptr;
}

// Searches sequences only, so a sequence and an emitter may share an id without clashing.
const BundleData::Sequence* BundleData::FindSequence(int sequenceId) const {
  for (const auto& s : sequences)
    if (s.id == sequenceId) return &s;
  return nullptr;
}

const AtlasData::Frame* AtlasData::FindFrame(std::string_view key) const {
  // std::less<> lets the map compare the string_view directly, without building a std::string for
  // the lookup.
  auto it = frames.find(key);
  return it == frames.end() ? nullptr : &it->second;
}

std::vector<const AtlasData::Frame*> AtlasData::FramesWithPrefix(std::string_view prefix) const {
  std::vector<const Frame*> found;
  // Keys sharing a prefix are adjacent in the sorted map, so the scan starts at the first key not
  // below the prefix and ends at the first mismatch. An empty prefix returns every frame.
  for (auto it = frames.lower_bound(prefix); it != frames.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    // Order is by character, not by number: spark_1, spark_10, spark_2. Numbered frames play in
    // sequence only if their numbers are zero-padded. The pointers refer into frames and live no
    // longer than its entries.
    found.push_back(&it->second);
  }
  return found;
}

platform::Result<BundleData> ParseBundleData(std::string_view text) {
  return Parse<BundleData>(text, "particle bundle");
}

platform::Result<AtlasData> ParseAtlasData(std::string_view text) {
  return Parse<AtlasData>(text, "particle atlas");
}

}  // namespace kestrova::player::particles
