/*
 * Loads particle bundles and runs their effects as scene nodes. A load goes from bundle text to
 * atlas text to texture, each step started in the callback of the one before, and the result
 * becomes the resource's value. ParticlesNode requests it in Prepare and spawns an effect from it
 * in Create, with the same key in both. The live node owns that effect and passes depth,
 * visibility, colour and time on to it.
 */
#include "nodes/particles_node.h"

#include <fmt/format.h>

#include "content/resource_provider.h"
#include "content/texture_resource.h"
#include "particles/bundle_data.h"
#include "platform/core/log.h"
#include "platform/gfx/render_pipeline.h"
#include "nodes/node_scene_effects.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

// For "fx/fire.atlas" and "fire.png" the result is "fx/fire.png"; an atlas path without a folder
// gives the name alone.
std::string ParticleBundleResource::ImagePath(const std::string& atlasPath, const std::string& imageName) {
  if (imageName.find('/') != std::string::npos) return imageName;
  const auto slash = atlasPath.rfind('/');
  if (slash == std::string::npos) return imageName;
  return atlasPath.substr(0, slash + 1) + imageName;
}

void ParticleBundleResource::Load(const std::vector<std::string>& names, OnBundle onLoaded) {
  // A key without both paths completes at once with nothing, so the resource set never waits on it.
  if (names.size() < 2 || names[0].empty() || names[1].empty()) {
    onLoaded(nullptr);
    return;
  }
  const std::string bundlePath = names[0];
  const std::string atlasPath = names[1];
  // The callbacks capture by copy, since they may run after this function has returned.
  ResourceProvider::LoadText(bundlePath, [=](std::optional<std::string> bundleText) {
    if (!bundleText) {
      onLoaded(nullptr);
      return;
    }
    auto bundle = particles::ParseBundleData(*bundleText);
    if (!bundle) {
      platform::Log::Warning(fmt::format("Particle bundle {}: {}", bundlePath, bundle.error()));
      onLoaded(nullptr);
      return;
    }
    // Held by shared_ptr so that the nested callbacks can copy it: a std::function needs a
    // copyable target.
    auto bundleData = std::make_shared<const particles::BundleData>(std::move(bundle.value()));
    ResourceProvider::LoadText(atlasPath, [=](std::optional<std::string> atlasText) {
      std::shared_ptr<const particles::AtlasData> atlasData;
      if (atlasText) {
        auto atlas = particles::ParseAtlasData(*atlasText);
        if (atlas) {
          atlasData = std::make_shared<const particles::AtlasData>(std::move(atlas.value()));
        } else {
          platform::Log::Warning(fmt::format("Particle atlas {}: {}", atlasPath, atlas.error()));
        }
      }
      // An atlas file that was unreadable or failed to parse arrives here as a null atlasData, so
      // it ends the load the same way as an atlas that names no image.
      if (!atlasData || atlasData->meta.image.empty()) {
        onLoaded(nullptr);
        return;
      }
      TextureResource::Load(ImagePath(atlasPath, atlasData->meta.image), [=](TexturePtr texture) {
        if (!texture) {
          onLoaded(nullptr);
          return;
        }
        onLoaded(std::make_shared<particles::ParticleBundle>(bundleData, atlasData, std::move(texture)));
      });
    });
  });
}

void ParticleBundleResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  // The callback captures this, so the resource must outlive the load. The value is stored before
  // onDone runs, so whoever is told can read it at once.
  Load(keyParts, [this, onDone = std::move(onDone)](std::shared_ptr<particles::ParticleBundle> bundle) {
    value = std::move(bundle);
    if (onDone) onDone();
  });
}

void ParticleBundleResource::Unload() {
  if (value) value->Unload();
}

ParticlesNodeInstance::ParticlesNodeInstance(const NullableText& id, TransformNodeInstance* parent,
                                             std::unique_ptr<particles::ParticleEffectSystem> effect,
                                             std::string layer)
    : Node(id), effect_(std::move(effect)), layer_(std::move(layer)) {
  if (parent) parent->AddChild(this);
}

ParticlesNodeInstance::~ParticlesNodeInstance() = default;

void ParticlesNodeInstance::SetDepth(float z) {
  if (effect_) effect_->SetDepth(z);
}

void ParticlesNodeInstance::SetVisible(bool visible) {
  // Freezes or resumes the effect; what is on screen stays as it was.
  if (effect_) effect_->active = visible;
}

void ParticlesNodeInstance::SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) {
  if (effect_ && layer == layer_) effect_->ApplyColor(glm::vec4(color.r, color.g, color.b, color.a), saturation);
}

void ParticlesNodeInstance::Update(float dt) {
  if (!effect_) return;
  // A frozen effect queues nothing this frame.
  const bool draws = effect_->active;
  effect_->Update(dt);
  // Noted only if the effect was active before the update; otherwise PrepareCapture would take a
  // frozen effect for one already queued.
  if (draws) queuedIn_ = platform::RenderPipeline::queueGeneration();
}

void ParticlesNodeInstance::PrepareCapture(bool redrawQueued) {
  if (!effect_ || !effect_->active) return;
  // With redrawQueued false, an effect queued in generation 7 is skipped while the queue is still
  // at 7 and queued again at 8. Before the first active update queuedIn_ is empty, which equals no
  // generation, so the effect is queued then too.
  if (!redrawQueued && queuedIn_ == platform::RenderPipeline::queueGeneration()) return;
  particles::ParticleRenderer* renderer = effect_->renderer();
  if (renderer && effect_->effectObject()) renderer->UpdateParticles(effect_->particles().view());
}

void ParticlesNodeInstance::Destroy() {
  if (effect_) effect_->Unload();
}

namespace scene2dnodes {

void ParticlesNode::OnEnable() {
  NodeType::OnEnable();
  NodeSceneEffects::Install();
}

void ParticlesNode::OnDisable() {
  // The base call comes first: UninstallIfUnused reads the factory table, and a type still listed
  // there would keep the effects installed.
  NodeType::OnDisable();
  NodeSceneEffects::UninstallIfUnused();
}

void ParticlesNode::Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) {
  const auto* d = Cast(description);
  if (!d || !d->path || d->path->empty()) return;
  requests.Add<ParticleBundleResource>(*d->path, {d->atlasPath.value_or("")});
}

scene2d::Node* ParticlesNode::Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                                     TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent) return nullptr;
  const std::string layer = d->layer.value_or("");
  platform::SceneObject* anchor = parent->GetOrAdd(layer);
  if (!anchor) return nullptr;
  auto bundle = lookup.Get<std::shared_ptr<particles::ParticleBundle>>(d->path.value_or(""),
                                                                       {d->atlasPath.value_or("")});
  if (!bundle) return nullptr;
  // Set before Spawn so that this effect already uses it. The bundle is shared, so the choice
  // stays on it for later spawns.
  if (_rendererFactory) bundle->options.makeRenderer = _rendererFactory;
  auto effect = bundle->Spawn(d->emitter.value_or(""), anchor);
  if (!effect) return nullptr;
  effect->SetName(d->id.value_or(""));
  effect->SetX(d->x);
  effect->SetY(d->y);
  effect->SetScale(d->scale);
  // Radians already, unlike the rotation of a particle command.
  effect->SetRotation(d->rotation);
  return new ParticlesNodeInstance(d->id, parent, std::move(effect), layer);
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
