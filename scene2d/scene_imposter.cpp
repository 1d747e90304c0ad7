/*
 * Takes still pictures of a scene object, one per layer it has anchors on, and shows them on quads
 * under a new node that is a sibling of the object's node. The constructor does all the capturing:
 * it borrows the camera for each layer, moves it over the object, renders into a texture and puts
 * the camera back. SetProgress then drives the material copies, and Destroy removes the node and
 * hands the textures back.
 */
#include "scene2d/scene_imposter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/render_pipeline.h"
#include "scene2d/quad_mesh.h"
#include "scene2d/render_texture_util.h"
#include "scene2d/scene_object.h"

namespace kestrova::player {

namespace {

int32_t TruncatePixels(float d) {
  if (!std::isfinite(d) || d >= 2147483647.0f || d < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

}  // namespace

SceneImposter::SceneImposter(const std::string& id, SceneObject& obj,
                             const std::shared_ptr<platform::Material>& material, platform::Camera* camera) {
  SceneObjectNode* objNode = obj.node;
  if (!objNode) return;
  auto layers = objNode->GetLayers();
  // Each of these early returns leaves node null and both lists empty, and SetProgress and Destroy
  // then do nothing.
  if (!layers || layers->empty()) return;
  platform::Bounds bounds;
  if (!objNode->GetBounds(bounds)) return;
  if (glm::length(bounds.size) < 0.01f) return;
  progressPropertyId = platform::Shader::PropertyId("_k");

  // It shares the object's parent and copies its transform, so the quads follow the same camera
  // movement as the object did.
  node = new TransformNodeInstance(std::string("Imposter<" + id + ">"), objNode->parent);
  node->SetPosition(objNode->GetPosition());
  node->SetScale(objNode->GetScale());
  node->SetRotation(objNode->rotation.z);
  node->SetDepth(objNode->position.z);

  const bool wasVisible = objNode->active();
  // A hidden object has to be shown to be captured; the last line of the constructor hides it
  // again.
  if (!wasVisible) objNode->SetVisible(true);
  // Draws queued from here on are for the pictures only: the frame draws the
  // imposter instead.
  const size_t queued = platform::RenderPipeline::queuedMeshCount();
  objNode->Update(0.0f);

  for (const auto& layerName : *layers) {
    if (!camera || !material) break;
    // The bounds' corners in screen pixels give the texture size: corners at (100, 50) and (420.7,
    // 290.2) make a texture of 320 × 240.
    const glm::vec3 hi = camera->WorldToScreen(bounds.max());
    const glm::vec3 lo = camera->WorldToScreen(bounds.min());
    const int32_t height = TruncatePixels(hi.y - lo.y);
    if (height < 1) continue;
    const int32_t width = TruncatePixels(hi.x - lo.x);
    if (width < 1) continue;
    auto copy = material->Clone();
    materials.push_back(copy);
    platform::SceneObject* anchor = node->GetOrAdd(layerName);
    if (!anchor) continue;
    platform::SceneObject* objAnchor = objNode->GetAnchor(layerName);
    platform::SceneObject* camObject = camera->sceneObject();
    // Only this layer's part of the object moves to the camera's layer, which keeps the layers'
    // pictures apart. After the render it gets the layer of the imposter's anchor.
    if (objAnchor && camObject) SetLayers(objAnchor, camObject->layer());

    auto texture = RenderTextureUtil::Create(width, height, false, false, true);
    if (texture) renderTextures.push_back(texture);

    if (camObject && texture) {
      const glm::vec3 savedPosition = camObject->localPosition();
      const float savedSize = camera->orthographicSize;
      const glm::vec3 camWorld = camObject->position();
      const float pixelHeight = static_cast<float>(camera->pixelHeight());
      camObject->SetPosition({bounds.center.x, bounds.center.y, camWorld.z});
      // Keeps the world size of a pixel unchanged: with size 5 on 1080 pixels, a texture 270 high
      // gets size 1.25, so 2.5 units fill it.
      if (pixelHeight > 0.0f) camera->orthographicSize = savedSize * static_cast<float>(height) / pixelHeight;
      auto previousTarget = camera->targetTexture();
      camera->SetTargetTexture(texture);
      // In the middle of a frame: what the object draws late in it (text
      // meshes, particle draws queued on the scene layer) catches up, on the
      // camera's layer.
      objNode->PrepareCapture(true);
      camera->Render();
      camera->SetTargetTexture(previousTarget);
      camera->orthographicSize = savedSize;
      camObject->SetLocalPosition(savedPosition);
    }
    if (texture) copy->SetMainTexture(texture);
    if (objAnchor) SetLayers(objAnchor, anchor->layer());

    const glm::vec3 a = anchor->WorldToLocal(bounds.min());
    const glm::vec3 b = anchor->WorldToLocal(bounds.max());
    auto mesh = QuadMesh::FromCorners({a.x, a.y}, {b.x, b.y});
    auto* filter = anchor->AddComponent<platform::MeshFilter>();
    filter->mesh = mesh;
    auto* renderer = anchor->AddComponent<platform::MeshRenderer>();
    renderer->SetSharedMaterial(copy);
  }
  // Discards what the update and the renders queued since the count was taken, leaving earlier
  // draws in place.
  platform::RenderPipeline::DropQueuedMeshes(queued);
  if (!wasVisible) objNode->SetVisible(false);
}

SceneImposter::~SceneImposter() { Destroy(); }

void SceneImposter::SetLayers(platform::SceneObject* tr, int newLayer) {
  if (!tr) return;
  tr->SetLayerRecursive(newLayer);
}

void SceneImposter::SetProgress(float t) {
  const float k = std::clamp(t, 0.0f, 1.0f);
  for (auto& m : materials) m->SetFloat(progressPropertyId, k);
}

// Can run twice, as the destructor calls it again: node is nulled and the texture list emptied. A
// node with a parent is removed through that parent, its owner, and only a node without one is
// deleted here.
void SceneImposter::Destroy() {
  if (node) {
    node->Destroy();
    if (node->parent) {
      node->parent->RemoveChild(node);
    } else {
      delete node;
    }
    node = nullptr;
  }
  for (auto& t : renderTextures) RenderTextureUtil::Release(t);
  renderTextures.clear();
}

}  // namespace kestrova::player
