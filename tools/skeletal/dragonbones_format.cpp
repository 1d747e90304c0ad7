// The skeletal tool's reader of "_ske.json" skeletons with "_tex.json" atlases.

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/scene_object.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_dragonbones.h"
#include "skeletal/skeleton_shader.h"
#include "tools/skeletal/skeletal_format.h"

namespace kestrova::tools::skeletal {
namespace {

namespace db = kestrova::skeletal::dragonbones;
using platform::Status;

// The skeleton data, the atlases and the build calls are all given this one name, which is how the
// factory brings them together.
constexpr const char* kName = "skeletal_tool";

// Load must succeed before SetAnimation or Pose, because both go straight through armature_. Load
// fills either display_ (with pages) or built_ (without), and armature_ points into whichever it
// was, so posing needs no second path.
class DragonBonesFormat : public SkeletonFormat {
 public:
  // The body runs before the members are destroyed, so the display is disposed while the factory
  // and the data still exist. Without pages, or after a Load that stopped early, display_ is null.
  ~DragonBonesFormat() override {
    if (display_) display_->Dispose();
    factory_.Clear();
  }

  Status Load(const std::string& file, const std::vector<std::string>& atlases, bool withPages) override {
    std::string text;
    if (!ReadWholeFile(file, text)) return Status::Fail("cannot read " + file);
    // With exceptions off, malformed text gives a discarded value instead of a throw. It goes on
    // to ParseSkeleton, and an error from there is reported with the file name.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    auto parsed = db::ParseSkeleton(doc, kName, 1.0f);
    if (!parsed.ok()) return Status::Fail(file + ": " + parsed.error());
    data_ = parsed.value();
    // Stops here before a default name is taken from the front of armatureNames further down.
    if (data_->armatures.empty()) return Status::Fail(file + ": no armature");
    factory_.AddDragonBonesData(data_, kName);
    // Atlas documents with the folder their page images are in: the files given, else the
    // skeleton's own "textureAtlas" list, else the skeleton's "_tex.json".
    struct AtlasDoc {
      nlohmann::json doc;
      std::filesystem::path folder;
      std::string label;  // for errors
    };
    std::vector<AtlasDoc> atlasDocs;
    std::vector<std::string> paths = atlases;
    if (paths.empty() && doc.contains("textureAtlas") && doc["textureAtlas"].is_array()) {
      // The parsed result serves only as a check. The raw JSON entries are queued, and the loop
      // over atlasDocs parses them one by one like atlases from files.
      auto embedded = db::ParseEmbeddedAtlases(doc, kName, 1.0f);
      if (!embedded.ok()) return Status::Fail(file + ": " + embedded.error());
      for (const nlohmann::json& a : doc["textureAtlas"]) {
        atlasDocs.push_back({a, std::filesystem::path(file).parent_path(), file + " (its atlas list)"});
      }
    } else if (paths.empty()) {
      // "hero_ske.json" leads to "hero_tex.json". A file name without that ending adds no path, so
      // the skeleton then loads with no atlas at all.
      const size_t at = file.rfind("_ske.json");
      if (at != std::string::npos) paths.push_back(file.substr(0, at) + "_tex.json");
    }
    for (const std::string& path : paths) {
      std::string atlasText;
      if (!ReadWholeFile(path, atlasText)) return Status::Fail("cannot read " + path);
      atlasDocs.push_back({nlohmann::json::parse(atlasText, nullptr, false), std::filesystem::path(path).parent_path(), path});
    }
    for (const AtlasDoc& a : atlasDocs) {
      const nlohmann::json& atlasDoc = a.doc;
      const std::filesystem::path& folder = a.folder;
      // Parsed here for the premultiplied flag and the page's image path; the factory gets the raw
      // document again below.
      auto atlas = db::ParseAtlas(atlasDoc, kName, 1.0f);
      if (!atlas.ok()) return Status::Fail(a.label + ": " + atlas.error());
      // A material per page, textured only for drawing: poses need just the regions.
      auto material = platform::Material::Create(kestrova::skeletal::SkeletalShader::Get());
      material->SetFloat("_Premultiplied", atlas.value()->premultiplied ? 1.0f : 0.0f);
      if (withPages) {
        // The image path is taken relative to the folder of its atlas, which need not be the
        // skeleton's folder.
        const auto image = folder / atlas.value()->imagePath;
        std::string bytes;
        if (!ReadWholeFile(image.string(), bytes)) return Status::Fail("cannot read the page " + image.string());
        auto texture = platform::Texture2D::Create(1, 1);
        if (!texture->LoadImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) {
          return Status::Fail(image.string() + " is not a PNG or JPEG image");
        }
        material->SetMainTexture(texture);
      }
      // Comes before the armature is built below, so that the factory has the regions by then.
      factory_.ParseTextureAtlasData(atlasDoc, material, kName);
    }
    const std::string name = armatureName_.empty() ? data_->armatureNames.front() : armatureName_;
    // Tested before building, so a mistyped name gets its own message rather than a general build
    // failure.
    if (!data_->GetArmature(name)) return Status::Fail(file + ": no armature named \"" + name + "\"");
    if (withPages) {
      display_ = factory_.BuildArmatureDisplay(name, kName);
      if (!display_) return Status::Fail("armature " + name + " cannot be built");
      armature_ = display_->armature();
    } else {
      // built_ holds the shared ownership that keeps the armature alive behind the plain armature_
      // pointer.
      built_ = factory_.BuildArmature(name, kName);
      armature_ = built_.get();
    }
    return armature_ ? Status::Ok() : Status::Fail("armature " + name + " cannot be built");
  }

  // Accepts the name unchecked, since no file is read yet; Load looks it up. An empty name means
  // the file's first armature.
  Status ChooseArmature(const std::string& name) override {
    armatureName_ = name;
    return Status::Ok();
  }

  Status SetAnimation(const std::string& name) override {
    if (!armature_->animation().HasAnimation(name)) return Status::Fail("no animation named \"" + name + "\"");
    animation_ = name;
    return Status::Ok();
  }

  void Pose(float time, std::vector<PosedBone>& bones, std::vector<PosedSlot>& slots) override {
    // Each pose starts the animation afresh, so times may come in any order.
    armature_->animation().Play(animation_, -1);
    // Goes from the start to the wanted time in one step; time is seconds since the start, not
    // since the last pose.
    armature_->AdvanceTime(time);
    bones.clear();
    for (const auto& b : armature_->bones()) bones.push_back({b->name(), b->globalTransformMatrix()});
    slots.clear();
    // drawOrder holds indices into slots(), so an order of 2, 0, 1 puts slot 2 first in the
    // output.
    for (int index : armature_->drawOrder()) {
      const db::Slot& slot = *armature_->slots()[static_cast<size_t>(index)];
      PosedSlot out;
      out.name = slot.name();
      // A slot that shows nothing keeps an empty display, which is distinct from one with an empty
      // name.
      if (const db::SlotDisplay* shown = slot.display()) out.display = shown->data.name;
      const db::ColorTransform& c = slot.color();
      // Multipliers are fractions and offsets count in 255ths: a multiplier of 0.5 with an offset
      // of 51 gives 0.5 + 0.2 = 0.7. The clamp holds sums such as 1 + 0.2 at 1.
      auto mix = [](float m, float o) { return std::clamp(m + o / 255.0f, 0.0f, 1.0f); };
      out.color = platform::Color(mix(c.rM, c.rO), mix(c.gM, c.gO), mix(c.bM, c.bO), mix(c.aM, c.aO));
      armature_->SlotVertices(slot, out.vertices);
      slots.push_back(std::move(out));
    }
  }

  platform::SceneObject* display() override { return display_ ? display_->sceneObject() : nullptr; }

 private:
  db::DragonBonesFactory factory_;
  std::shared_ptr<db::DragonBonesData> data_;
  std::shared_ptr<db::Armature> built_;
  // Set by a Load with pages and released through Dispose in the destructor, not by a smart
  // pointer.
  db::ArmatureDisplay* display_ = nullptr;
  db::Armature* armature_ = nullptr;
  std::string animation_;
  std::string armatureName_;
};

}  // namespace

std::unique_ptr<SkeletonFormat> MakeDragonBonesFormat() { return std::make_unique<DragonBonesFormat>(); }

}  // namespace kestrova::tools::skeletal
