// The skeletal tool's reader of skeleton JSON files (format 4.0) with text atlases.

#include <filesystem>
#include <sstream>

#include "platform/core/scene_object.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_shader.h"
#include "skeletal/skeleton_spine.h"
#include "tools/skeletal/skeletal_format.h"

namespace kestrova::tools::skeletal {
namespace {

namespace sp = kestrova::skeletal::spine;
using platform::Status;

// Strips the carriage return too, so atlases with Windows line ends work. For " a.png" plus a
// return, the first and last kept positions are 1 and 5, and 5 - 1 + 1 gives the 5 characters.
// Blank input returns early, as there is no first position.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Page file names: the first line of the file and each line after a blank one.
std::vector<std::string> PageNames(const std::string& atlas) {
  std::vector<std::string> pages;
  std::stringstream in(atlas);
  std::string line;
  // Starts true so that the first line counts as a page without a blank line before it.
  bool expectPage = true;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) {
      expectPage = true;
      continue;
    }
    // A non-blank line clears the flag, so region names further down are not taken for pages.
    // "a.png", "size: 64,64", a blank line and "b.png" give the pages a.png and b.png. The colon
    // test keeps out property lines.
    if (expectPage && line.find(':') == std::string::npos) pages.push_back(line);
    expectPage = false;
  }
  return pages;
}

// With pages the scene component owns the skeleton and the animation state; without them this
// class owns both. skeleton_ and state_ point to the pair in use, so Pose has one path. Load must
// succeed before SetAnimation or Pose. ChooseArmature is inherited and refuses a name.
class SpineFormat : public SkeletonFormat {
 public:
  Status Load(const std::string& file, const std::vector<std::string>& atlases, bool withPages) override {
    std::string text;
    if (!ReadWholeFile(file, text)) return Status::Fail("cannot read " + file);
    std::string atlasPath = atlases.empty() ? std::string() : atlases.front();
    if (atlases.size() > 1) return Status::Fail("skeleton JSON files take one atlas");
    // "hero.json" leads to "hero.atlas"; just the last extension is replaced, so "hero.v2.json"
    // leads to "hero.v2.atlas".
    if (atlasPath.empty()) atlasPath = std::filesystem::path(file).replace_extension(".atlas").string();
    std::string atlasText;
    if (!ReadWholeFile(atlasPath, atlasText)) return Status::Fail("cannot read " + atlasPath);
    std::vector<std::shared_ptr<platform::Texture2D>> textures;
    for (const std::string& page : PageNames(atlasText)) {
      const std::string stem = std::filesystem::path(page).stem().string();
      // Poses need just the regions: the atlas's sizes place them, so pages stay blank.
      auto texture = platform::Texture2D::Create(1, 1);
      if (withPages) {
        // Page images are looked for beside the atlas, which may lie in another folder than the
        // skeleton.
        const auto image = std::filesystem::path(atlasPath).parent_path() / page;
        std::string bytes;
        if (!ReadWholeFile(image.string(), bytes)) return Status::Fail("cannot read the page " + image.string());
        if (!texture->LoadImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) {
          return Status::Fail(image.string() + " is not a PNG or JPEG image");
        }
      }
      // The texture carries the page's file name without its extension, "hero" for "hero.png", and
      // must have it before the atlas is created from the list.
      texture->name = stem;
      textures.push_back(std::move(texture));
    }
    // The atlas comes before the skeleton, because ReadSkeletonJson takes it as input.
    auto atlas = sp::Atlas::Create(atlasText, textures,
                                   platform::Material::Create(kestrova::skeletal::SkeletalShader::Get()));
    if (!atlas.ok()) return Status::Fail(atlasPath + ": " + atlas.error());
    auto data = sp::ReadSkeletonJson(text, atlas.value(), 1.0f, std::filesystem::path(file).filename().string());
    if (!data.ok()) return Status::Fail(file + ": " + data.error());
    data_ = data.value();
    if (withPages) {
      auto made = sp::SkeletonAnimation::NewSkeletonAnimationObject(data_);
      if (!made.ok()) return Status::Fail(made.error());
      component_ = made.value();
      skeleton_ = &component_->skeleton();
      state_ = &component_->state();
    } else {
      ownSkeleton_ = std::make_unique<sp::Skeleton>(data_);
      ownState_ = std::make_unique<sp::AnimationState>(data_);
      skeleton_ = ownSkeleton_.get();
      state_ = ownState_.get();
    }
    return Status::Ok();
  }

  Status SetAnimation(const std::string& name) override {
    // Checked here so that a wrong name is reported; Pose has no way to return an error.
    if (!data_->FindAnimation(name)) return Status::Fail("no animation named \"" + name + "\"");
    animation_ = name;
    return Status::Ok();
  }

  void Pose(float time, std::vector<PosedBone>& bones, std::vector<PosedSlot>& slots) override {
    // Each pose starts the animation afresh, so times may come in any order.
    state_->ClearTracks();
    skeleton_->SetBonesToSetupPose();
    skeleton_->SetSlotsToSetupPose();
    // Played once, so a time at the end shows the last keys.
    auto entry = state_->SetAnimation(0, animation_, false);
    // On failure the caller's vectors stay as they were.
    if (!entry.ok()) return;
    // The order matters: Update moves the track's time, Apply writes local values into the
    // skeleton, and UpdateWorldTransform turns those into the world matrices read below.
    state_->Update(time);
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
    // The frame a render draws shows this pose: the track stands still from here.
    entry.value()->timeScale = 0;
    // With pages, the shown mesh is rebuilt from the pose just made; without pages there is no
    // mesh.
    if (component_) component_->UpdateMesh();
    bones.clear();
    for (size_t i = 0; i < skeleton_->bones.size(); ++i) {
      // Names are kept in the shared data and matrices in the skeleton; the same index refers to
      // the same bone in both.
      bones.push_back({data_->bones[i].name, skeleton_->bones[i].world});
    }
    slots.clear();
    // Walks the draw order, whose entries are slot indices, so the output is in drawing order and
    // not in the order of the slot list.
    for (const int index : skeleton_->drawOrder) {
      const auto i = static_cast<size_t>(index);
      const sp::Skeleton::Slot& slot = skeleton_->slots[i];
      PosedSlot out;
      out.name = data_->slots[i].name;
      out.color = slot.color;
      if (slot.attachment) out.display = slot.attachment->name;
      if (const auto* region = sp::As<sp::RegionAttachment>(slot.attachment)) {
        glm::vec2 corners[4];
        // A region is a rectangle on one bone, so the matrix of the slot's bone is enough for its
        // four corners.
        region->ComputeWorldVertices(skeleton_->bones[static_cast<size_t>(data_->slots[i].bone)].world, corners);
        out.vertices.assign(corners, corners + 4);
      } else if (const auto* vertices = sp::As<sp::VertexAttachment>(slot.attachment)) {
        // The length counts floats, two for a vertex: 8 floats become 4 points. The whole skeleton
        // is passed, since weighted vertices can follow several bones. Attachments of other kinds,
        // and empty slots, leave the vertices empty.
        std::vector<float> world(static_cast<size_t>(vertices->worldVerticesLength));
        vertices->ComputeWorldVertices(*skeleton_, index, world.data());
        for (size_t k = 0; k + 1 < world.size(); k += 2) out.vertices.emplace_back(world[k], world[k + 1]);
      }
      slots.push_back(std::move(out));
    }
  }

  platform::SceneObject* display() override { return component_ ? component_->sceneObject() : nullptr; }

 private:
  std::shared_ptr<sp::SkeletonData> data_;
  // Null without pages, which is how Pose and display() tell the two ways of loading apart.
  sp::SkeletonAnimation* component_ = nullptr;
  std::unique_ptr<sp::Skeleton> ownSkeleton_;
  std::unique_ptr<sp::AnimationState> ownState_;
  sp::Skeleton* skeleton_ = nullptr;
  sp::AnimationState* state_ = nullptr;
  std::string animation_;
};

}  // namespace

std::unique_ptr<SkeletonFormat> MakeSpineFormat() { return std::make_unique<SpineFormat>(); }

}  // namespace kestrova::tools::skeletal
