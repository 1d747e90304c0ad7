#pragma once
// One full-screen transition picture: a quad whose shader draws its corners at
// the corners of the screen, with a material of its own fed by the transition
// module: the frozen picture ("_MainTex" and its "ratio"), a second picture
// ("_ToTexture"), colours, textures and a progress clamped to 0..1.

#include <memory>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/core/behaviour.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/shader.h"

namespace kestrova::player {

class SceneTransitionOverlay : public platform::Behaviour {
 public:
  SceneTransitionOverlay();
  // A copy gets the shader and property settings; its quad and material are its own.
  SceneTransitionOverlay(const SceneTransitionOverlay& other);

  // Makes the quad and the material on first use; afterwards switches the
  // material to `_shader` and rechecks whether it reads "_ToTexture".
  void Init();
  // progressName becomes the property SetProgress writes; a different shader
  // replaces the current one.
  void SetShader(std::shared_ptr<platform::Shader> shader, std::string_view progressName);
  // "_MainTex" and "ratio" (width / height); none shows black and keeps the ratio.
  void SetSource(const std::shared_ptr<platform::RenderTexture>& texture);
  // "_ToTexture"; none shows black.
  void SetToTexture(const std::shared_ptr<platform::RenderTexture>& texture);
  void SetProgress(float value);
  void SetVector(std::string_view name, const glm::vec4& value);                     // "_" + name
  void SetFloat(std::string_view name, float value);                                 // "_" + name
  void SetTexture(std::string_view name, std::shared_ptr<platform::Texture> texture);  // "_" + name + "Tex"
  void SetActive(bool active);

  // Set in the scene (the library-shader overlay gets its shader per command).
  std::shared_ptr<platform::Shader> _shader;
  int progressProperty;
  platform::MeshRenderer* meshRenderer = nullptr;
  bool usesToTexture = true;
  std::shared_ptr<platform::Material> material;

 protected:
  void Awake() override;
};

}  // namespace kestrova::player
