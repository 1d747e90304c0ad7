/*
 * Answers the scene's particle and video commands with the resources and live nodes of the two
 * node types. The request calls put a bundle or video file on the load list; afterwards the bundle
 * is looked up again under the same path and atlas path to test for it or to spawn an effect. One
 * static instance serves every caller and is set on Scene2D or taken off it as the node types are
 * enabled and disabled.
 */
#include "nodes/node_scene_effects.h"

#include <numbers>

#include "nodes/particles_node.h"
#include "nodes/video_node.h"
#include "scene2d/scene2d.h"

namespace kestrova::player::scene2dnodes {

namespace {

// Null when the path is unset or empty. An unset atlas path is looked up as an empty string, so
// the request has to use the same form for the keys to match.
std::shared_ptr<particles::ParticleBundle> BundleOf(IResourceLookup& lookup,
                                                    const commands::scene2d::Particles& c) {
  if (!c.path || c.path->empty()) return nullptr;
  return lookup.Get<std::shared_ptr<particles::ParticleBundle>>(c.path.str(), {c.atlasPath.value_or("")});
}

template <typename TDescription>
bool Registered() {
  return scene2d::NodeFactories::table().count(typeid(TDescription)) > 0;
}

}  // namespace

NodeSceneEffects& NodeSceneEffects::Instance() {
  static NodeSceneEffects effects;
  return effects;
}

void NodeSceneEffects::Install() {
  if (!Scene2D::effects()) Scene2D::SetEffects(&Instance());
}

void NodeSceneEffects::UninstallIfUnused() {
  if (Scene2D::effects() != &Instance()) return;
  // Either type alone keeps the instance, so disabling video leaves particle commands working.
  if (Registered<ParticlesNode::Description>() || Registered<VideoNode::Description>()) return;
  Scene2D::SetEffects(nullptr);
}

void NodeSceneEffects::RequestParticleBundle(IResourceRequests& requests, const std::string& path,
                                             const std::string& atlasPath) {
  if (path.empty()) return;
  requests.Add<ParticleBundleResource>(path, {atlasPath});
}

void NodeSceneEffects::RequestVideo(IResourceRequests& requests, const std::string& path) {
  if (path.empty()) return;
  requests.Add<VideoFileResource>(path);
}

bool NodeSceneEffects::HasParticleBundle(IResourceLookup& lookup, const commands::scene2d::Particles& command) {
  return BundleOf(lookup, command) != nullptr;
}

scene2d::Node* NodeSceneEffects::StartParticles(IResourceLookup& lookup, const commands::scene2d::Particles& c,
                                                const std::string& id, TransformNodeInstance* root,
                                                platform::SceneObject* layerAnchor) {
  auto bundle = BundleOf(lookup, c);
  if (!bundle || !root || !layerAnchor) return nullptr;
  // A command has no component of its own, so the renderer factory comes from the registered
  // ParticlesNode, if there is one.
  auto& table = scene2d::NodeFactories::table();
  if (auto it = table.find(typeid(ParticlesNode::Description)); it != table.end()) {
    auto* type = dynamic_cast<ParticlesNode*>(it->second);
    if (type && type->_rendererFactory) {
      bundle->options.makeRenderer = type->_rendererFactory;
    }
  }
  auto effect = bundle->Spawn(c.emitter.value_or(""), layerAnchor);
  if (!effect) return nullptr;
  effect->SetName(id);
  effect->SetX(c.x);
  effect->SetY(c.y);
  effect->SetScale(c.scale);
  // Commands give degrees and the effect takes radians: 90 becomes about 1.571.
  effect->SetRotation(c.rotation * std::numbers::pi_v<float> / 180.0f);
  return new ParticlesNodeInstance(id, root, std::move(effect), c.layer.value_or(""));
}

scene2d::DescriptionPtr NodeSceneEffects::VideoDescription(const commands::scene2d::Video& command, float x,
                                                           float y, float w, float h) {
  auto d = std::make_shared<VideoNode::Description>();
  d->path = command.path;
  d->layer = command.layer;
  d->loop = false;
  d->x = x;
  d->y = y;
  d->w = w;
  d->h = h;
  return d;
}

}  // namespace kestrova::player::scene2dnodes
