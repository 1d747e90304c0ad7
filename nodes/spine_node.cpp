/*
 * Loads Spine skeletons and plays them as scene nodes. A load reads the skeleton text, then the
 * atlas text, then the page textures side by side, and Build turns them into skeleton data when
 * the last page is in. SpineNode requests that data in Prepare; Create makes a skeleton object
 * from it, hangs it under the layer's anchor and wraps it in a SpineNodeInstance. The instance
 * reaches the object through a handle that it tests with alive() before use, and it remembers the
 * track-0 entry that Animate last set, so that posing can go on from it.
 */
#include "nodes/spine_node.h"

#include <cmath>
#include <sstream>

#include "content/resource_provider.h"
#include "content/texture_resource.h"
#include "engine/resource_cache.h"
#include "nodes/layer_color.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "scene2d/scene2d.h"
#include "skeletal/skeleton_shader.h"

namespace kestrova::player {

namespace sp = kestrova::skeletal::spine;
using scene2dnodes::SpineNode;

namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

// "spine/hero.v2.json" gives "hero.v2": the folder and the last extension go.
std::string Stem(const std::string& path) {
  std::string name = path;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Shared by the callbacks of all page loads of one skeleton; it lives until the last of them lets
// go.
struct PageJoin {
  std::string name;  // the skeleton file's stem, for log lines
  std::string skeletonText;
  std::string atlasText;
  size_t expected = 0;
  std::vector<std::shared_ptr<platform::Texture2D>> textures;
  SpineSkeletonResource::OnData onData;
};

// Runs once the textures are complete, or at once for an atlas without pages. Every path ends in
// one onData call, with null if the atlas or the skeleton can't be read.
void Build(const std::shared_ptr<PageJoin>& join) {
  // The shader set by SpineNode::Prepare wins; without one the skeletal default is used.
  auto templateMaterial = SpineSkeletonResource::shader() ? platform::Material::Create(SpineSkeletonResource::shader())
                                                          : platform::Material::Create(kestrova::skeletal::SkeletalShader::Get());
  auto atlas = sp::Atlas::Create(join->atlasText, join->textures, templateMaterial);
  if (!atlas.ok()) {
    platform::Log::Warning("Skeleton \"" + join->name + "\": atlas not read: " + atlas.error());
    join->onData(nullptr);
    return;
  }
  auto data = sp::ReadSkeletonJson(join->skeletonText, atlas.value(), 1.0f, join->name);
  if (!data.ok()) platform::Log::Warning("Skeleton \"" + join->name + "\" not read: " + data.error());
  join->onData(data.ok() ? data.value() : nullptr);
}

}  // namespace

// One slot for the whole program, null until set. A load reads it when it builds, not when it is
// requested.
std::shared_ptr<platform::Shader>& SpineSkeletonResource::shader() {
  static std::shared_ptr<platform::Shader> shared;
  return shared;
}

// Takes the lines ending in ".png" as pages and places them beside the atlas: "hero.png" in
// "spine/hero.atlas" becomes "spine/hero.png". Carriage returns are dropped first, as they would
// hide the ending in files with Windows line breaks.
std::vector<std::string> SpineSkeletonResource::PagePaths(const std::string& atlasText, const std::string& atlasPath) {
  std::string text;
  text.reserve(atlasText.size());
  for (char c : atlasText) {
    if (c != '\r') text.push_back(c);
  }
  const size_t slash = atlasPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : atlasPath.substr(0, slash + 1);
  std::vector<std::string> pages;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= 4 && line.compare(line.size() - 4, 4, ".png") == 0) pages.push_back(folder + Trim(line));
  }
  return pages;
}

// Reports null for a missing skeleton path and for a skeleton or atlas text that is unreadable or
// empty. A page that fails to load doesn't fail the skeleton.
void SpineSkeletonResource::LoadData(const std::vector<std::string>& keyParts, OnData onData) {
  if (keyParts.empty() || keyParts[0].empty()) {
    onData(nullptr);
    return;
  }
  const std::string atlasPath = keyParts.size() > 1 ? keyParts[1] : std::string();
  ResourceProvider::LoadText(keyParts[0], [atlasPath, onData, name = Stem(keyParts[0])](
                                              std::optional<std::string> skeletonText) {
    if (!skeletonText || skeletonText->empty()) {
      onData(nullptr);
      return;
    }
    ResourceProvider::LoadText(atlasPath, [atlasPath, onData, name, skeleton = *skeletonText](
                                              std::optional<std::string> atlasText) {
      if (!atlasText || atlasText->empty()) {
        onData(nullptr);
        return;
      }
      auto join = std::make_shared<PageJoin>();
      join->name = name;
      join->skeletonText = skeleton;
      join->atlasText = *atlasText;
      join->onData = onData;
      const auto pages = PagePaths(*atlasText, atlasPath);
      // Fixed before the first page load starts, so that a load finishing at once can't be taken
      // for the last one.
      join->expected = pages.size();
      if (pages.empty()) {
        Build(join);
        return;
      }
      for (const auto& page : pages) {
        TextureResource::Load(
            page,
            [join, page](TexturePtr texture) {
              // A blank 2x2 texture stands in for a failed page. Without it the count would never
              // reach expected and the load would never finish.
              if (!texture) texture = platform::Texture2D::Create(2, 2, platform::TextureFormat::ARGB32, false);
              texture->name = Stem(page);
              // Textures arrive in the order their loads finish, so the index doesn't tell the
              // page; the name set above does.
              join->textures.push_back(std::move(texture));
              if (join->textures.size() == join->expected) Build(join);
            },
            ResourceProvider::provider);
      }
    });
  });
}

void SpineSkeletonResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  // Shared so that the callback, whose own captures are const, can clear it after use.
  auto done = std::make_shared<std::function<void()>>(std::move(onDone));
  LoadData(keyParts, [this, done](std::shared_ptr<sp::SkeletonData> data) {
    value = std::move(data);
    if (*done) {
      // Moved out and cleared before the call, so onDone runs at most once even if the data
      // callback were to come again.
      auto call = std::move(*done);
      *done = nullptr;
      call();
    }
  });
}

void SpineSkeletonResource::Unload() {
  if (!value) return;
  if (value->atlas) {
    // Other holders of the shared data may keep the materials alive, so the textures are detached
    // from them before this reference is dropped.
    for (auto& m : value->atlas->materials()) m->SetMainTexture(nullptr);
  }
  value.reset();
}

SpineNodeInstance::SpineNodeInstance(TransformNodeInstance* parent, sp::SkeletonAnimation* component,
                                     std::vector<std::shared_ptr<platform::Material>> mats,
                                     const SpineNode::Description& d)
    : Node(d.id), skeleton(component), description(d), materials(std::move(mats)) {
  if (parent) parent->AddChild(this);
}

bool SpineNodeInstance::HasAnimation(const std::string& name) const {
  return skeleton.alive() && skeleton->skeleton().data().FindAnimation(name);
}

void SpineNodeInstance::SetDepth(float z) {
  if (!skeleton.alive()) return;
  platform::SceneObject* o = skeleton->sceneObject();
  o->SetLocalPosition({o->localPosition().x, o->localPosition().y, z});
}

void SpineNodeInstance::SetVisible(bool visible) {
  if (skeleton.alive()) skeleton->sceneObject()->SetActive(visible);
}

void SpineNodeInstance::SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) {
  // A node without a layer takes no tint, whatever layer is named.
  if (!description.layer || *description.layer != layer) return;
  ApplyLayerColor(materials, color, saturation, saturationEnabled);
}

// Drives track 0 in three ways. An empty name clears all tracks, a negative t plays the animation
// in a loop, and any other t poses it at that fraction of its length. An unknown name changes
// nothing.
void SpineNodeInstance::Animate(const std::string& animation, float t) {
  if (!skeleton.alive()) return;
  if (animation.empty()) {
    skeleton->state().ClearTracks();
    // The entry belonged to a cleared track and must not be used again.
    currentEntry = nullptr;
    return;
  }
  if (!HasAnimation(animation)) return;
  if (t < 0) {
    auto entry = skeleton->state().SetAnimation(0, animation, true);
    if (!entry.ok()) {
      platform::Log::Error("Unable to set spine animation: " + entry.error());
      return;
    }
    currentEntry = entry.value();
    return;
  }
  // Posing the same animation again reuses its entry and only moves the time. A looping entry is
  // replaced, since it was set to play by itself.
  if (!(currentEntry && currentEntry->animation->name == animation && !currentEntry->loop)) {
    auto entry = skeleton->state().SetAnimation(0, animation, false);
    if (!entry.ok()) {
      platform::Log::Error("Unable to set spine animation: " + entry.error());
      if (!currentEntry) return;
    } else {
      currentEntry = entry.value();
      // Stops the entry from running on by itself, so the pose changes only through trackTime.
      currentEntry->timeScale = 0;
    }
  }
  // With t = 0.25 and a duration of 2 seconds the track time is 0.5.
  currentEntry->trackTime = t * currentEntry->animation->duration;
  // A step of 0 brings the skeleton up to date without moving time on.
  skeleton->AdvanceTime(0);
}

void SpineNodeInstance::Animate(const std::string& animation, int track, float /*weight*/, float speed, float mix,
                                bool loop) {
  if (!skeleton.alive() || animation.empty() || !HasAnimation(animation)) return;
  // A loop already running on this track is adjusted in place, so repeated calls don't throw it
  // back to its start. Without loop the animation is set anew on each call.
  if (loop) {
    kestrova::skeletal::spine::TrackEntry* current = skeleton->state().GetCurrent(track);
    if (current && current->animation->name == animation) {
      current->mixDuration = mix;
      current->timeScale = speed;
      // If this is the track-0 entry used for posing, it now counts as looping, and the next
      // posing call replaces it.
      current->loop = true;
      skeleton->AdvanceTime(0);
      return;
    }
  }
  auto entry = skeleton->state().SetAnimation(track, animation, loop);
  if (!entry.ok()) {
    platform::Log::Error("Unable to set spine animation: " + entry.error());
    return;
  }
  // The track's current entry is replaced: the track-0 pose entry may be gone.
  if (track == 0) currentEntry = nullptr;
  entry.value()->mixDuration = mix;
  entry.value()->timeScale = speed;
  skeleton->AdvanceTime(0);
}

// Returns false with empty bounds if the skeleton is gone, inactive in the hierarchy or has no
// slot bounds.
bool SpineNodeInstance::GetBounds(platform::Bounds& bounds) {
  bounds = {};
  if (!skeleton.alive() || !skeleton->sceneObject()->activeInHierarchy()) return false;
  if (!skeleton->SlotBounds(bounds)) {
    bounds = {};
    return false;
  }
  return true;
}

// Tests x and y against the bounding box, edges included; depth plays no part, and neither does
// the outline of the skeleton.
bool SpineNodeInstance::HitTest(glm::vec2 world) {
  platform::Bounds b;
  if (!GetBounds(b)) return false;
  const glm::vec3 lo = b.min(), hi = b.max();
  return world.x >= lo.x && world.x <= hi.x && world.y >= lo.y && world.y <= hi.y;
}

std::optional<std::vector<std::string>> SpineNodeInstance::GetLayers() {
  if (!description.layer) return std::nullopt;
  return std::vector<std::string>{*description.layer};
}

// Calling it twice does no harm: the handle is reset, so the second call returns at the top. The
// entry pointer goes too, as it belongs to the skeleton's state.
void SpineNodeInstance::Destroy() {
  if (!skeleton.alive()) return;
  skeleton->sceneObject()->SetActive(false);
  skeleton->sceneObject()->Destroy();
  skeleton.reset();
  currentEntry = nullptr;
}

void SpineNodeInstance::SetSkin(const std::string& skin) {
  if (!skeleton.alive()) return;
  platform::Status set = skeleton->skeleton().SetSkin(skin);
  if (!set.ok()) {
    platform::Log::Error("Unable to set spine skin " + skin + " " + set.error());
    return;
  }
  // The order matters. Slots first return to the setup pose so that they pick up the new skin's
  // attachments, then the running animation is applied over them, and the mesh is rebuilt last to
  // show the result.
  skeleton->skeleton().SetSlotsToSetupPose();
  skeleton->state().Apply(skeleton->skeleton());
  skeleton->AdvanceTime(0.001f);
  skeleton->UpdateMesh();
}

namespace scene2dnodes {

void SpineNode::Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) {
  const auto* d = Cast(description);
  if (!d) return;
  requests.SetCapacity<SpineSkeletonResource>(kKeepCount);
  // Set before the request is added, because a load that finishes early would otherwise build its
  // materials with the previous shader.
  SpineSkeletonResource::shader() = _shader;
  requests.Add<SpineSkeletonResource>(d->path.value_or(""), {d->atlasPath.value_or("")});
}

// Gives null, with no node made, when the description is of another type or the parent, anchor or
// data is missing. The key has to be formed as in Prepare for the lookup to find the data.
scene2d::Node* SpineNode::Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                                 TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent) return nullptr;
  platform::SceneObject* anchor = parent->GetOrAdd(d->layer.value_or(""));
  if (!anchor) return nullptr;
  auto data = lookup.Get<std::shared_ptr<sp::SkeletonData>>(d->path.value_or(""), {d->atlasPath.value_or("")});
  if (!data) return nullptr;
  auto made = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
  if (!made.ok() || !made.value()) return nullptr;
  // Its own copies of the page materials: a layer colour set on this node stays off its twins.
  auto materials = made.value()->UseOwnMaterials();
  platform::SceneObject* object = made.value()->sceneObject();
  object->SetParent(anchor, false);
  // Clears whatever local placement the new object came with, so it sits exactly on the anchor.
  object->SetLocalPosition({0, 0, 0});
  object->SetLocalAngle(0);
  object->SetLocalScale({1, 1, 1});
  object->SetLayerRecursive(anchor->layer());
  auto* node = new SpineNodeInstance(parent, made.value(), std::move(materials), *d);
  // The skin goes on before the animation starts, and -1 selects looping playback.
  if (d->skin && !d->skin->empty()) node->SetSkin(*d->skin);
  if (d->animation && !d->animation->empty()) node->Animate(*d->animation, -1.0f);
  return node;
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
