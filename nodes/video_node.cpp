/*
 * Loads video clips as bytes or as a file path and shows them on a textured quad under a layer
 * anchor. Prepare requests the clip, and Create later looks it up, makes a player and a display
 * object, and starts loading. The quad is built only in OnVideoLoad, once the player knows the
 * frame size. From then on the live node owns the player and ties playback to visibility.
 */
#include "nodes/video_node.h"

#include <cmath>

#include "nodes/video_shader.h"
#include "platform/core/log.h"
#include "scene2d/quad_mesh.h"
#include "nodes/node_scene_effects.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

void VideoClipResource::LoadBytes(const std::string& path, std::function<void()> onDone) {
  // The callback uses this, so the resource must stay alive until the load reports back. On
  // failure value is left as it was, but onDone still runs so that the caller is not left waiting.
  ResourceProvider::LoadData(path, [this, onDone = std::move(onDone)](BytesPtr bytes) {
    if (bytes) {
      auto clip = std::make_shared<VideoClipData>();
      clip->data = std::move(bytes);
      value = std::move(clip);
    }
    if (onDone) onDone();
  });
}

void VideoClipResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  LoadBytes(keyParts.empty() ? std::string() : keyParts.front(), std::move(onDone));
}

void VideoFileResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  const std::string path = keyParts.empty() ? std::string() : keyParts.front();
  std::optional<std::string> location;
  // With a usable path the player opens the file itself and no bytes are read here; otherwise the
  // clip falls back to bytes, as for VideoClipResource.
  if (ResourceProvider::TryGetPath(path, location) && location && !location->empty()) {
    auto clip = std::make_shared<VideoClipData>();
    clip->path = std::move(location);
    value = std::move(clip);
    if (onDone) onDone();
    return;
  }
  LoadBytes(path, std::move(onDone));
}

VideoNodeInstance::VideoNodeInstance(const NullableText& id, TransformNodeInstance* parent,
                                     platform::SceneObject* displayObject, std::unique_ptr<IVideoPlayer> player)
    : Node(id), player_(std::move(player)), displayObject_(displayObject) {
  if (parent) parent->AddChild(this);
}

VideoNodeInstance::~VideoNodeInstance() {
  // The player's pending callback refers to the display object: release it first.
  if (player_) player_->Release();
}

void VideoNodeInstance::SetDepth(float z) {
  if (auto* o = displayObject_.get()) {
    const glm::vec3 p = o->localPosition();
    o->SetLocalPosition({p.x, p.y, z});
  }
}

// Hiding pauses the player instead of releasing it, so showing the node again needs no new load.
void VideoNodeInstance::SetVisible(bool visible) {
  if (auto* o = displayObject_.get()) o->SetActive(visible);
  if (!player_) return;
  if (visible) {
    player_->Play();
  } else {
    player_->Pause();
  }
}

bool VideoNodeInstance::GetBounds(platform::Bounds& bounds) {
  auto* o = displayObject_.get();
  // An object already being destroyed counts as gone, and the caller gets cleared bounds.
  if (!o || o->destroying()) {
    bounds = {};
    return false;
  }
  auto* renderer = o->GetComponent<platform::MeshRenderer>();
  // There is no renderer until OnVideoLoad has built the quad, so a video still loading has no
  // bounds and cannot be hit.
  if (!renderer) return false;
  bounds = renderer->worldBounds();
  return o->activeInHierarchy();
}

bool VideoNodeInstance::HitTest(glm::vec2 world) {
  platform::Bounds b;
  if (!GetBounds(b)) return false;
  const glm::vec3 lo = b.min(), hi = b.max();
  return world.x >= lo.x && world.x <= hi.x && world.y >= lo.y && world.y <= hi.y;
}

void VideoNodeInstance::Destroy() {
  if (auto* o = displayObject_.get()) o->Destroy();
  displayObject_.reset();
  // player_ stays set, so the destructor calls Release once more; a player has to accept the
  // repeated call.
  if (player_) player_->Release();
}

namespace scene2dnodes {

void VideoNode::OnEnable() {
  NodeType::OnEnable();
  // Paired with UninstallIfUnused in OnDisable.
  NodeSceneEffects::Install();
}

void VideoNode::OnDisable() {
  NodeType::OnDisable();
  NodeSceneEffects::UninstallIfUnused();
}

void VideoNode::Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) {
  const auto* d = Cast(description);
  if (!d || !d->path || d->path->empty()) return;
  // A looping video is requested as bytes, any other as a file where one can be found. Create does
  // not repeat this choice: it goes by whether the clip has a path.
  if (d->loop) {
    requests.Add<VideoClipResource>(*d->path);
  } else {
    requests.Add<VideoFileResource>(*d->path);
  }
}

void VideoNode::OnVideoLoad(const Description& d, IVideoPlayer& player,
                          const std::shared_ptr<platform::Material>& material,
                            platform::SceneObject* displayObject) {
  const int W = player.GetWidth();
  const int H = player.GetHeight();
  auto texture = player.GetTexture();
  // Zero sizes must stop here because both are divisors below. The display object then stays
  // without a renderer.
  if (!texture || W == 0 || H == 0 || !displayObject) return;
  float x = d.x, y = d.y, w = d.w, h = d.h;
  // A width near zero is derived from the height at the video's aspect ratio. For a 1920x1080
  // video with h = 540, w becomes 540 / 1080 * 1920 = 960 and x moves left by 480.
  if (std::fabs(w) < 0.01f) {
    w = d.h / static_cast<float>(H) * static_cast<float>(W);
    x = x - w / 2.0f;
  }
  // The same for a missing height, using the described width: w = 960 gives h = 540 and y drops by
  // 270. If both are zero, both results are zero and the quad has no area.
  if (std::fabs(h) < 0.01f) {
    h = d.w / static_cast<float>(W) * static_cast<float>(H);
    y = y - h / 2.0f;
  }
  material->SetMainTexture(texture);
  glm::vec2 uvMin{0.0f, 0.0f}, uvMax{1.0f, 1.0f};
  // Decoders pad frames to 16-pixel blocks; the padded edge is kept off screen.
  if (W % 16 != 0) uvMax.x = 1.0f - 1.5f / static_cast<float>(W);
  // The trim is 1.5 pixels in texture coordinates. A height of 1080 leaves 8 over 16, so the lower
  // edge moves to 1.5 / 1080, about 0.0014; a width of 1920 divides evenly and keeps its full
  // range.
  if (H % 16 != 0) uvMin.y = 1.5f / static_cast<float>(H);
  auto mesh = QuadMesh::Create(w, h, glm::vec2(0.0f), uvMin, uvMax);
  material->SetColor(platform::Color(d.r, d.g, d.b, d.a));
  auto* renderer = displayObject->AddComponent<platform::MeshRenderer>();
  renderer->mesh = std::move(mesh);
  renderer->SetSharedMaterial(material);
  displayObject->SetLocalPosition({x, y, 0.0f});
}

scene2d::Node* VideoNode::Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                                 TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent) return nullptr;
  platform::SceneObject* anchor = parent->GetOrAdd(d->layer.value_or(""));
  if (!anchor) return nullptr;
  // A description without a path was never requested by Prepare; when no clip is found, no node is
  // made.
  auto clip = lookup.Get<std::shared_ptr<VideoClipData>>(d->path.value_or(""));
  if (!clip) return nullptr;
  if (!_playerFactory) {
    platform::Log::Error("VideoNode: no video player for " + d->path.value_or(""));
    return nullptr;
  }
  std::unique_ptr<IVideoPlayer> player = _playerFactory();
  if (!player) return nullptr;

  // Held by reference because the callback may run later: if the object has gone by then, get()
  // gives null and OnVideoLoad returns early.
  platform::Ref<platform::SceneObject> display(platform::SceneObject::Create(d->id.value_or("")));
  display->SetParent(anchor, false);
  display->SetLayer(anchor->layer());

  auto material = platform::Material::Create(_shader ? _shader : video_shader::Get());
  material->SetInt("_SrcBlend", 5);
  material->SetInt("_DstBlend", 10);
  material->SetInt("_BlendOp", 0);
  // Keyword and offset are set together; any other value leaves both untouched.
  switch (d->separateAlpha) {
    case SeparateAlpha::AlphaOnBottom:
      material->EnableKeyword("SEPARATE_ALPHA");
      material->SetVector("_AlphaOffset", glm::vec4(1.0f, 0.5f, 0.0f, 0.5f));
      break;
    case SeparateAlpha::AlphaOnRight:
      material->EnableKeyword("SEPARATE_ALPHA");
      material->SetVector("_AlphaOffset", glm::vec4(0.5f, 1.0f, 0.5f, 0.0f));
      break;
    default:
      break;
  }

  // Moving the unique_ptr into the node does not move the player itself, so this pointer stays
  // valid for as long as the node owns it.
  IVideoPlayer* playerPtr = player.get();
  // The callback keeps what it needs by value: the description may be replaced while the video loads.
  auto onLoad = [desc = *d, playerPtr, material, display]() mutable {
    VideoNode::OnVideoLoad(desc, *playerPtr, material, display.get());
  };
  bool loaded = false;
  // A path wins over bytes. A clip with neither makes loaded false without calling the player.
  if (!clip->path || clip->path->empty()) {
    loaded = clip->data && playerPtr->Load(std::span<const uint8_t>(*clip->data), d->loop, onLoad);
  } else {
    loaded = playerPtr->Load(*clip->path, d->loop, onLoad);
  }
  if (!loaded) {
    // Nothing is left behind for a video that cannot play.
    player.reset();
    // The player went first, since its callback refers to this object.
    if (auto* o = display.get()) o->Destroy();
    return nullptr;
  }
  playerPtr->Play();
  // The node takes over the player and adds itself to the parent, which happens only after loading
  // was accepted.
  return new VideoNodeInstance(d->id, parent, display.get(), std::move(player));
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
