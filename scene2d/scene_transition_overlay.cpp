/*
 * Draws one transition picture over the screen and passes the transition's values to its material.
 * Every setter that writes to the material runs Init first, so quad and material exist whatever
 * the order of calls. Progress goes to a property that SetShader can rename, and SetActive shows
 * or hides the whole object.
 */
#include "scene2d/scene_transition_overlay.h"

#include <algorithm>
#include <string>

#include "platform/gfx/mesh.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"

namespace kestrova::player {

namespace {

const int kProgressDefault = platform::Shader::PropertyId("_k");

std::string Prefixed(std::string_view name, std::string_view suffix = {}) {
  std::string out = "_";
  out += name;
  out += suffix;
  return out;
}

// The corners run from -1 to 1 and the texture coordinates from 0 to 1, with (0, 0) at the bottom
// left. Both triangles run clockwise with y up and share the edge between vertices 1 and 2.
std::shared_ptr<platform::Mesh> MakeQuad() {
  auto mesh = platform::Mesh::Create();
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const uint32_t triangles[] = {0, 2, 1, 2, 3, 1};
  (void)mesh->SetIndices(triangles);  // four vertices: always valid
  return mesh;
}

}  // namespace

SceneTransitionOverlay::SceneTransitionOverlay() : progressProperty(kProgressDefault) {}

SceneTransitionOverlay::SceneTransitionOverlay(const SceneTransitionOverlay& other)
    : platform::Behaviour(other),
      _shader(other._shader),
      progressProperty(other.progressProperty),
      usesToTexture(other.usesToTexture) {}

void SceneTransitionOverlay::Awake() {
  if (_shader) Init();
}

void SceneTransitionOverlay::Init() {
  if (!meshRenderer) {
    platform::SceneObject* object = sceneObject();
    auto* filter = object->AddComponent<platform::MeshFilter>();
    filter->mesh = MakeQuad();
    meshRenderer = object->AddComponent<platform::MeshRenderer>();
  }
  // An existing material is kept and only its shader changes, so the renderer's reference stays
  // valid.
  if (!material) {
    material = platform::Material::Create(_shader);
    meshRenderer->SetSharedMaterial(material);
  } else {
    material->SetShader(_shader);
  }
  // Looked up on each call, as the shader may have changed; the transition module skips its live
  // captures when this is false.
  const auto names = material->TexturePropertyNames();
  usesToTexture = std::find(names.begin(), names.end(), "_ToTexture") != names.end();
}

void SceneTransitionOverlay::SetShader(std::shared_ptr<platform::Shader> shader, std::string_view progressName) {
  // Set even when the shader stays the same, since the progress name may still differ.
  progressProperty = platform::Shader::PropertyId(progressName);
  if (shader != _shader) {
    _shader = std::move(shader);
    Init();
  } else if (!material) {
    Init();
  }
}

void SceneTransitionOverlay::SetSource(const std::shared_ptr<platform::RenderTexture>& texture) {
  Init();
  if (texture) {
    material->SetTexture("_MainTex", texture);
    // A 1920 × 1080 picture gives about 1.78. The name goes to the material as it is, without the
    // underscore that SetFloat would add.
    material->SetFloat("ratio", static_cast<float>(texture->width()) / static_cast<float>(texture->height()));
  } else {
    material->SetTexture("_MainTex", platform::Texture2D::Black());
  }
}

void SceneTransitionOverlay::SetToTexture(const std::shared_ptr<platform::RenderTexture>& texture) {
  Init();
  if (texture) {
    material->SetTexture("_ToTexture", texture);
  } else {
    material->SetTexture("_ToTexture", platform::Texture2D::Black());
  }
}

void SceneTransitionOverlay::SetProgress(float value) {
  Init();
  material->SetFloat(progressProperty, std::clamp(value, 0.0f, 1.0f));
}

// Names come without their underscore: "Color" writes "_Color", and in SetTexture "Mask" writes
// "_MaskTex".
void SceneTransitionOverlay::SetVector(std::string_view name, const glm::vec4& value) {
  Init();
  material->SetVector(Prefixed(name), value);
}

void SceneTransitionOverlay::SetFloat(std::string_view name, float value) {
  Init();
  material->SetFloat(Prefixed(name), value);
}

void SceneTransitionOverlay::SetTexture(std::string_view name, std::shared_ptr<platform::Texture> texture) {
  Init();
  material->SetTexture(Prefixed(name, "Tex"), std::move(texture));
}

void SceneTransitionOverlay::SetActive(bool active) {
  if (platform::SceneObject* object = sceneObject()) object->SetActive(active);
}

}  // namespace kestrova::player
