#pragma once
// Shaders: named GLSL ES 3.00 sources in a process-wide registry, with declared
// property defaults; keyword sets select #define variants compiled on demand.
//
// Writing one: the stage bodies come after a shared prelude that declares
//   #version 300 es, highp precision, and the uniforms
//   _ObjectToWorld (mat4), _MatrixVP (mat4), _Time (t/20, t, 2t, 3t), _ScreenParams (w, h, 1+1/w, 1+1/h);
//   in the vertex stage the inputs a_position (vec3), a_uv (vec2), a_color (vec4).
// Every other uniform is fed by the property of its own name (block, then
// material): floats and ints, vec2-4 from vectors or colours, mat4, vec4
// arrays, sampler2D from textures (white when unset); "<tex>_TexelSize" gets
// (1/w, 1/h, w, h) of texture <tex>. Uniforms inside a std140 block get the
// same values through a uniform buffer, for arrays beyond the plain uniform limit.
// Keywords arrive as "#define KEYWORD 1".

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Material;
class MaterialPropertyBlock;

enum class ShaderPropertyType { Float, Int, Vector, Color, Texture };

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  glm::vec4 value{0.0f};            // numbers and colours
  std::string texture = "white";    // default of a texture: "white", "black" or "clear"
};

// Factor and operation codes as scene data stores them in "_SrcBlend", "_DstBlend", "_BlendOp".
enum class BlendFactor {
  Zero = 0, One = 1, DstColor = 2, SrcColor = 3, OneMinusDstColor = 4, SrcAlpha = 5,
  OneMinusSrcColor = 6, DstAlpha = 7, OneMinusDstAlpha = 8, SrcAlphaSaturate = 9, OneMinusSrcAlpha = 10,
};
enum class BlendOp { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };

struct BlendState {
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::Zero;
  BlendOp op = BlendOp::Add;
  bool enabled() const { return !(src == BlendFactor::One && dst == BlendFactor::Zero && op == BlendOp::Add); }
  friend bool operator==(const BlendState&, const BlendState&) = default;
};

// Turns stored ints into a blend state; out-of-range codes fall back to the given state's.
BlendState BlendFromInts(int src, int dst, int op, const BlendState& fallback);

enum class CullMode { Off, Front, Back };

namespace render_queue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace render_queue

// The part of a quad, in its texture coordinates, where a shader's fragments
// come out with alpha 1, so that (blended over) they replace the pixels under them.
struct OpaqueArea {
  glm::vec2 min{-std::numeric_limits<float>::infinity()};
  glm::vec2 max{std::numeric_limits<float>::infinity()};
  // Only where the texel's alpha and the colour's (vertex colour times
  // "_Color") are 1 too; false: whatever they are.
  bool needsOpaqueTexel = true;
  // The shader may sample any texel anywhere (scrolled, wrapped): with
  // needsOpaqueTexel, opaque only when no texel of the texture is see-through.
  bool samplesAnywhere = false;
};

// Where a vertex stage can put vertices: x and y in object space, before
// "_ObjectToWorld" and "_MatrixVP" (z counts as 0).
struct VertexReach {
  glm::vec2 min{0.0f}, max{0.0f};
};

struct ShaderSource {
  std::string name;
  std::string vertex;    // body after the shared prelude
  std::string fragment;
  std::vector<ShaderProperty> properties;
  int renderQueue = render_queue::Transparent;
  BlendState blend{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOp::Add};
  bool zWrite = false;
  bool zTest = false;
  CullMode cull = CullMode::Off;
  // The vertex stage takes a_position as clip-space coordinates, reading neither matrix.
  bool clipSpacePositions = false;
  // Declared by shaders that know their output alpha: the opaque area for a
  // draw's values (block over material) and keywords; none, or no function,
  // where nothing is promised. Renderers leave out what such a quad hides.
  std::function<std::optional<OpaqueArea>(const Material&, const MaterialPropertyBlock*)> opaqueArea;
  // Declared by shaders whose vertex stage places vertices by its own values:
  // a rectangle that holds every vertex of `count` indices from `first` for a
  // draw's values; none where it cannot be told. A device that draws only
  // what changed can then tell a draw's pixels.
  std::function<std::optional<VertexReach>(const Material&, const MaterialPropertyBlock*, int first, int count)>
      vertexReach;
};

class Shader {
 public:
  // A registered shader, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Adds or replaces a shader in the registry.
  static std::shared_ptr<Shader> Register(ShaderSource source);
  // Process-wide intern of property names; the same name always gives the same id.
  static int PropertyId(std::string_view name);
  static const std::string& PropertyName(int id);

  const std::string& name() const { return source_.name; }
  const ShaderSource& source() const { return source_; }
  int renderQueue() const { return source_.renderQueue; }
  // Declared property of that id, or null.
  const ShaderProperty* FindProperty(int id) const;
  bool HasProperty(std::string_view name) const { return FindProperty(PropertyId(name)) != nullptr; }
  // Unique per registration, so a replaced shader recompiles.
  uint64_t uid() const { return uid_; }

  // Full GLSL text of a stage for a keyword set (the shared prelude, the defines, the body).
  std::string StageSource(bool vertex, const std::vector<std::string>& keywords) const;

  // Defined by the device for a draw whose "_MainTex" is the white texture,
  // in shaders that test it: such a shader may take every texel as 1 and
  // leave the texture unread (on a software rasteriser, sampling is most of
  // a textured pixel's cost).
  static constexpr const char* kWhiteMainTexture = "MAIN_TEXTURE_WHITE";
  bool testsWhiteMainTexture() const { return testsWhiteMainTexture_; }

  explicit Shader(ShaderSource source);

 private:
  ShaderSource source_;
  std::vector<int> propertyIds_;
  uint64_t uid_;
  bool testsWhiteMainTexture_ = false;
};

// The vertex stage of "Sprites/Default": texture coordinates and vertex colour
// times "_Color" passed on as v_uv and v_color. Shaders that only change the
// fragment stage of a sprite start from it.
extern const char* const kSpriteVertexSource;

// Registers the built-in shaders ("Sprites/Default", "Unlit/Texture", "Unlit/Color",
// "Hidden/Blit", "Hidden/Fallback"); called by Find on first use.
void RegisterBuiltinShaders();

}  // namespace platform
