/*
 * Draws meshes with OpenGL ES 3 into an offscreen frame buffer or a render texture, and shows the
 * offscreen frame in an SDL window or keeps it headless on a surfaceless EGL display. A draw looks
 * up or builds a shader program for the material's keywords, uploads the mesh and textures if
 * their versions moved on, sets state and uniforms, then issues the GL draw. Target, viewport,
 * matrix, clear and draw calls first feed the fingerprint when there is one; in a dry frame they
 * stop there, and on a screen with known damage fills are cut to those rectangles. GL objects live
 * in slots on the textures and meshes, marked with this device's serial. GL calls need this
 * device's context to be current, which Init sets up.
 */
#include "platform/gfx/gl_device.h"

#define EGL_EGLEXT_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <cstdlib>
#include <span>
#include <cstring>
#include <string>
#include <thread>
#include <glm/gtc/type_ptr.hpp>

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/texture.h"

namespace platform {

namespace {

// Declared ahead because the two functions need each other: the exit handler asks for the display,
// and starting the display registers the exit handler.
EGLDisplay SurfacelessDisplay(std::string& error);

// Mesa's software rasteriser starts a thread per core. Two fill a staged
// chapter's 720x1280 frame in about 9 ms, well inside a 30 fps frame, and
// each thread past them adds CPU time (shared cores, tiles handed about): the
// chapter cost a tenth more of the process's CPU with four, a fifth more with
// fifteen. The driver reads the count when it starts; a value the user set is
// kept; hardware drivers ignore it. Set before main, while the process has
// one thread: a setenv must not race another thread's getenv.
constexpr unsigned kSoftwareRasteriserThreads = 2;

// The last argument of setenv is 0, so a value already in the environment stays. On a machine with
// two hardware threads or fewer, or where the count is unknown and reported as 0, nothing is set.
const bool softwareRasteriserLimited = [] {
  if (std::thread::hardware_concurrency() <= kSoftwareRasteriserThreads) return false;
  return setenv("LP_NUM_THREADS", std::to_string(kSoftwareRasteriserThreads).c_str(), 0) == 0;
}();

// Keeps the GL driver's modules loaded once EGL lets go of them, so whatever
// they leave behind stays attributable to them.
int PinDriverModule(dl_phdr_info* info, size_t, void*) {
  // The main program is listed with an empty name, which matches none of the patterns and is
  // passed over.
  const char* name = info->dlpi_name;
  if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "mesa") || std::strstr(name, "gallium") ||
               std::strstr(name, "glapi"))) {
    // RTLD_NOLOAD loads nothing new: it finds the module already in memory, and RTLD_NODELETE then
    // marks that module to stay until the process ends. The handle can be dropped, since the mark
    // outlives it.
    dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
  // Zero tells dl_iterate_phdr to go on; another value would end the walk after the first module.
  return 0;
}

// At exit the driver's worker threads are joined before anything inspects the
// process (leak checkers walk every thread).
void TerminateDisplayAtExit() {
  // This handler is registered after the function's static error string is built, and exit work
  // runs in reverse order, so that string still exists when it is copied here.
  std::string error;
  EGLDisplay display = SurfacelessDisplay(error);
  if (display == EGL_NO_DISPLAY) return;
  // Pinning has to come before eglTerminate, since afterwards the modules may be gone from the
  // list that is walked.
  dl_iterate_phdr(PinDriverModule, nullptr);
  // A context that is still current would outlive eglTerminate, which merely marks it for
  // deletion, so it is let go first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglTerminate(display);
  eglReleaseThread();
}

// The surfaceless display lives for the process: reinitialising it per device
// would cost more than a test.
EGLDisplay SurfacelessDisplay(std::string& error) {
  // The outcome of the first call is kept, failure included: later calls return EGL_NO_DISPLAY
  // with the same error text and do not try again. On success the text is empty.
  static EGLDisplay display = EGL_NO_DISPLAY;
  static std::string initError;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
      initError = "EGL has no eglGetPlatformDisplayEXT";
    } else {
      EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      // The display is published only once eglInitialize has succeeded, so callers can test for
      // EGL_NO_DISPLAY alone.
      if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
        initError = fmt::format("Cannot start the surfaceless EGL display (error 0x{:x})", eglGetError());
      } else {
        display = d;
        // Registered on success only, so it runs once at most and has a started display to end.
        std::atexit(TerminateDisplayAtExit);
      }
    }
  }
  error = initError;
  return display;
}

// One active uniform of a linked program, as GL reports it. A uniform in a block has block >= 0
// and is written at offset with the two strides; one outside has block -1 and is set through
// location. Draw skips the ones that fit neither case.
struct UniformInfo {
  std::string name;
  // Material values are looked up by this id, so an array reported as "_Colors[0]" is found under
  // "_Colors".
  int property = -1;       // property id of the name (array suffix removed)
  // For "_MainTex_TexelSize" this is the id of "_MainTex", and the value comes from that texture's
  // size instead of from the material. It stays -1 for other names.
  int texelSizeOf = -1;    // "<tex>_TexelSize": property id of the texture
  GLint location = -1;
  GLenum type = 0;
  GLint size = 1;
  GLint block = -1;
  GLint offset = 0;
  GLint arrayStride = 0;
  GLint matrixStride = 0;
  // Values the device supplies itself. They are recognised by name when the program is built, so a
  // draw switches on the enum and compares no strings.
  enum Builtin { None, ObjectToWorld, MatrixVP, Time, ScreenParams } builtin = None;
};

// A uniform block and its size in bytes as the driver laid it out. The index doubles as the
// binding point and as the position in ubos_.
struct BlockInfo {
  GLint index = 0;
  GLint size = 0;
};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a factor is added. The return after it serves values outside the enum.
GLenum GlFactor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

GLenum GlOp(BlendOp op) {
  switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

// How a texture's bytes go to GL, and how the sampler rearranges the channels afterwards.
// swizzle[c] names the stored channel, or a constant 0 or 1, that the shader sees as channel c.
struct UploadFormat {
  GLenum internal = 0, format = 0, type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  bool compressed = false;
};

// Returns false and leaves u untouched for formats that are not uploaded as plain pixels. Bytes go
// up in the order they have in memory, and the swizzle puts the channels right when sampling, so
// no pixel is rewritten on the CPU.
bool UncompressedFormat(TextureFormat f, UploadFormat& u) {
  switch (f) {
    case TextureFormat::Alpha8:
      // A font or mask texture: the one stored byte becomes alpha and the colour reads as white,
      // so a stored 128 samples as (1, 1, 1, 0.5).
      u = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ONE, GL_ONE, GL_ONE, GL_RED}, false};
      return true;
    case TextureFormat::R8: u = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE}, false}; return true;
    case TextureFormat::RGB24: u = {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, false}; return true;
    case TextureFormat::RGBA32: u = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false}; return true;
    // Alpha comes first in memory and lands in GL's red. The bytes 255, 10, 20, 30 are stored as
    // R=255, G=10, B=20, A=30, and the swizzle hands the shader (10, 20, 30, 255).
    case TextureFormat::ARGB32: u = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_GREEN, GL_BLUE, GL_ALPHA, GL_RED}, false}; return true;
    case TextureFormat::BGRA32: u = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, false}; return true;
    case TextureFormat::RGB565: u = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, false}; return true;
    case TextureFormat::RGBA4444: u = {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false}; return true;
    // The packed A nibble sits where GL reads R.
    case TextureFormat::ARGB4444: u = {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, {GL_GREEN, GL_BLUE, GL_ALPHA, GL_RED}, false}; return true;
    case TextureFormat::RGBAHalf: u = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false}; return true;
    default: return false;
  }
}

// Zero means there is no GL format for it, which UploadTexture turns into an error. The DXT
// formats are named here even where the device lacks them; the caller checks the capability.
GLenum CompressedFormat(TextureFormat f) {
  switch (f) {
    case TextureFormat::DXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case TextureFormat::DXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    // ETC1 data is valid ETC2 RGB data.
    case TextureFormat::ETC_RGB4: case TextureFormat::ETC2_RGB: return GL_COMPRESSED_RGB8_ETC2;
    case TextureFormat::ETC2_RGBA1: return GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2;
    case TextureFormat::ETC2_RGBA8: return GL_COMPRESSED_RGBA8_ETC2_EAC;
    default: return 0;
  }
}

// What the sampler would return for each channel of pixels stored as read.
void SwizzleAsSampled(const GLint (&swizzle)[4], Image& image) {
  static constexpr GLint kIdentity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  // With the identity order there is nothing to move, which spares a pass over the image.
  if (std::equal(std::begin(swizzle), std::end(swizzle), std::begin(kIdentity))) return;
  for (size_t i = 0; i + 4 <= image.rgba.size(); i += 4) {
    // The four bytes are copied first because the loop overwrites channels that later ones still
    // read: for ARGB data red is replaced by green before alpha asks for the old red.
    const uint8_t stored[4] = {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
    for (int c = 0; c < 4; ++c) {
      switch (swizzle[c]) {
        case GL_ZERO: image.rgba[i + c] = 0; break;
        case GL_ONE: image.rgba[i + c] = 255; break;
        // GL_RED, GL_GREEN, GL_BLUE and GL_ALPHA are consecutive values, so subtracting GL_RED
        // gives the index 0 to 3.
        default: image.rgba[i + c] = stored[swizzle[c] - GL_RED]; break;
      }
    }
  }
}

// Needs a current context. Names are compared whole, because one can begin another:
// GL_EXT_texture_compression_s3tc is also the start of GL_EXT_texture_compression_s3tc_srgb.
bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
}

// Returns the shader object, which the caller must delete, or 0 after adding the driver's message
// to log. A failed object is deleted here.
GLuint CompileStage(GLenum stage, const std::string& text, std::string& log) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zero-filled and passed one byte short, so the text is terminated even when the driver's
    // message is cut off.
    char buffer[2048] = {};
    glGetShaderInfoLog(s, sizeof(buffer) - 1, nullptr, buffer);
    log += buffer;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The placements a draw's bounds can be told for: a single gl_Position
// written in one of these forms. Any other vertex stage may move vertices
// anywhere, and its draws count as reaching their whole viewport.
struct KnownPlacement {
  // Compared character by character with the shader source, spaces included. A line that means the
  // same but is spaced differently is not recognised.
  const char* line;
  bool matrices;  // through _MatrixVP and _ObjectToWorld, else already in clip space
  bool flat;      // z given as 0
};
// The two flags must agree with the text beside them, since Draw builds the matrix for a draw's
// bounds from them. A wrong flag would give bounds that miss pixels the draw really fills.
constexpr KnownPlacement kKnownPlacements[] = {
    {"gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));", true, false},
    {"gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position.xy, 0.0, 1.0));", true, true},
    {"gl_Position = vec4(a_position.xy, 0.0, 1.0);", false, true},
};

}  // namespace

// A linked shader variant with what was learned from its source and from GL's reflection.
// programs_ owns it by pointer, so the plain pointers in plainPrograms_ stay good while the map
// grows.
struct GlDevice::Program {
  GLuint id = 0;
  // A variant that did not build is kept too, with id 0, so it is compiled and logged once and
  // later draws go straight to the fallback material.
  bool failed = false;
  // Tells the fingerprint that the device time affects this program's pixels.
  bool usesTime = false;
  // Which of the two matrices the vertex stage reads: a quad that reads
  // neither gives its corners in clip space (full-screen passes).
  bool usesModel = false;
  bool usesViewProjection = false;
  // The vertex stage puts a_position where its matrices say (with z dropped
  // when flat), so a draw's pixels can be told from its mesh.
  FrameFingerprint::Placement placement = FrameFingerprint::Placement::Unknown;
  // Copied from the matching KnownPlacement; both flags mean nothing while placement is Unknown.
  bool matrices = false;
  bool flat = false;
  std::vector<UniformInfo> uniforms;
  std::vector<BlockInfo> blocks;
};

namespace {

// Reads the text of the source, not its meaning. One mention of gl_Position must be the only one,
// because a second could read or change the position; a mention in a comment counts as well.
// Without a match the placement stays Unknown.
void PlaceVertices(const std::string& vertexSource, GlDevice::Program& program) {
  const size_t first = vertexSource.find("gl_Position");
  if (first == std::string::npos || vertexSource.find("gl_Position", first + 1) != std::string::npos) return;
  for (const KnownPlacement& known : kKnownPlacements) {
    if (vertexSource.compare(first, std::strlen(known.line), known.line) != 0) continue;
    program.placement = FrameFingerprint::Placement::AsGiven;
    program.matrices = known.matrices;
    program.flat = known.flat;
    return;
  }
}

}  // namespace

GlDevice::GlDevice(const GlDeviceOptions& options) : options_(options), width_(options.width), height_(options.height) {}

// When Init fails the half-built device is destroyed on return, and its destructor releases
// whatever had been made by then.
Result<std::unique_ptr<GlDevice>> GlDevice::Create(const GlDeviceOptions& options) {
  std::unique_ptr<GlDevice> device(new GlDevice(options));
  if (Status s = device->Init(); !s) return Result<std::unique_ptr<GlDevice>>::Fail(s.error());
  return device;
}

Status GlDevice::Init() {
  if (width_ <= 0 || height_ <= 0) return Status::Fail(fmt::format("Bad screen size {}x{}", width_, height_));
  Status s = options_.headless ? InitHeadless() : InitWindowed();
  if (!s) return s;
  // From here on GL is called, so the context must have been made current by one of the two set-up
  // functions.
  renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  GLint v = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
  caps_.maxTextureSize = v;
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &v);
  caps_.maxUniformBlockSize = v;
  caps_.s3tc = !options_.disableS3tc && HasExtension("GL_EXT_texture_compression_s3tc");
  // ES 3.0 requires ETC2, so there is no extension to look for.
  caps_.etc2 = true;
  caps_.pvrtc = HasExtension("GL_IMG_texture_compression_pvrtc");
  caps_.renderRGB565 = true;  // both 16-bit formats are colour-renderable in ES 3.0
  caps_.renderARGB4444 = true;
  caps_.renderHalf = HasExtension("GL_EXT_color_buffer_half_float") || HasExtension("GL_EXT_color_buffer_float");
  glGenFramebuffers(1, &readFbo_);
  // Windowed frames are drawn offscreen too, so a window of another shape letterboxes.
  glGenFramebuffers(1, &screenFbo_);
  glGenRenderbuffers(1, &screenColor_);
  glGenRenderbuffers(1, &screenDepth_);
  if (Status allocated = AllocateScreenTarget(); !allocated) return allocated;
  glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
  glViewport(0, 0, width_, height_);
  // Rows are packed without padding. A row of three RGB24 pixels takes 9 bytes; with GL's default
  // alignment of 4 it would be read as 12 and the image would come out slanted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return Status::Ok();
}

// Gives the screen's renderbuffers new storage at width_ x height_, under the same names. Their
// old contents are lost and screenFbo_ is left bound, so a caller in the middle of a frame has to
// bind its own target again.
Status GlDevice::AllocateScreenTarget() {
  // New storage holds undefined depth, so the note that this buffer is clear must go, or Clear
  // would skip the clear it needs.
  ForgetClearedDepth(screenDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, screenColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    return Status::Fail(fmt::format("The offscreen frame buffer ({}x{}) is incomplete", width_, height_));
  }
  return Status::Ok();
}

// Finds the largest frame of the asked shape that fits the drawable, and centres it. A 720x1280
// shape in a 1920x1080 drawable: full width would need a height of 3413, too much, so the height
// becomes 1080 and the width 607, with the frame starting at x = 656. It changes sizes only; the
// screen target must be allocated to match.
void GlDevice::FitToDrawable(int drawableWidth, int drawableHeight) {
  drawableWidth_ = drawableWidth;
  drawableHeight_ = drawableHeight;
  int w = drawableWidth;
  // Widened before multiplying, so large sizes do not overflow int.
  int h = static_cast<int>(static_cast<long long>(drawableWidth) * shapeHeight_ / shapeWidth_);
  if (h > drawableHeight) {
    h = drawableHeight;
    w = static_cast<int>(static_cast<long long>(drawableHeight) * shapeWidth_ / shapeHeight_);
  }
  // A very thin drawable can round a side down to 0, which could not be allocated and would divide
  // by zero in Draw.
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
  areaX_ = (drawableWidth - width_) / 2;
  areaY_ = (drawableHeight - height_) / 2;
  Screen::SetWindowArea(areaX_, areaY_, drawableWidth, drawableHeight);
}

Status GlDevice::InitHeadless() {
  std::string error;
  EGLDisplay display = SurfacelessDisplay(error);
  if (display == EGL_NO_DISPLAY) return Status::Fail(error);
  // The chosen API is kept per thread and defaults to OpenGL ES, yet eglCreateContext obeys
  // whatever was bound last, so it is set right before.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  // No config and no surface: drawing goes to frame buffer objects, so the context needs no window
  // or pixel buffer of its own.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    return Status::Fail(fmt::format("Cannot create an OpenGL ES 3 context (EGL error 0x{:x})", eglGetError()));
  }
  // Stored before it is made current, so the destructor also frees it when the next step fails.
  eglContext_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    return Status::Fail(fmt::format("Cannot make the EGL context current (error 0x{:x})", eglGetError()));
  }
  return Status::Ok();
}

Status GlDevice::InitWindowed() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Status::Fail(fmt::format("SDL video: {}", SDL_GetError()));
  // One process-long reference to the GL library, so closing a window does not unload the driver.
  static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  if (!glLoaded) return Status::Fail(fmt::format("Cannot load OpenGL ES: {}", SDL_GetError()));
  // These attributes are read when the window and the context are created, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Rect usable{};
  // fitDisplayHeight is a share of the usable display height. With 1440 usable and 0.5, a 720x1280
  // request becomes 405x720. A share of 1 only shrinks a window that is too tall; a smaller share
  // sets the height in any case.
  if (options_.fitDisplayHeight > 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height_ > 0) {
    // Keep the asked shape; a screen shorter than the window shows it whole.
    const int fitH = static_cast<int>(static_cast<float>(usable.h) * options_.fitDisplayHeight);
    const int fitW = static_cast<int>(static_cast<long long>(fitH) * width_ / height_);
    if (fitH < height_ || options_.fitDisplayHeight < 1.0f) {
      width_ = fitW > 0 ? fitW : width_;
      height_ = fitH;
    }
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* window =
      SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, flags);
  if (!window) {
    return Status::Fail(fmt::format("Cannot open a window: {}", SDL_GetError()));
  }
  window_ = window;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return Status::Fail(fmt::format("Cannot create an OpenGL ES 3 context: {}", SDL_GetError()));
  sdlContext_ = context;
  SDL_GL_MakeCurrent(window, context);
  if (options_.swapInterval < 0) {
    // -1 asks for adaptive sync, which not every driver offers; plain sync to each refresh is used
    // instead.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(options_.swapInterval);
  }
  // The shape is taken from the options and not from the fitted size, whose rounding would
  // otherwise carry over into later resizes.
  shapeWidth_ = options_.width;
  shapeHeight_ = options_.height;
  int w = 0, h = 0;
  // On a high-density display the drawable has more pixels than the window size says, and the
  // frame is fitted to those pixels.
  SDL_GL_GetDrawableSize(window, &w, &h);
  FitToDrawable(w > 0 ? w : width_, h > 0 ? h : height_);
  return Status::Ok();
}

// GL calls act on whichever context is current in the thread, and another device may have made its
// own current since.
void GlDevice::MakeCurrent() {
  if (eglContext_) {
    std::string error;
    eglMakeCurrent(SurfacelessDisplay(error), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(eglContext_));
  } else if (sdlContext_) {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(sdlContext_));
  }
}

GlDevice::~GlDevice() {
  // Without a context there are no GL objects and no GL call may be made. The deletes also have to
  // come before the context is destroyed.
  if (eglContext_ || sdlContext_) {
    for (auto& [key, program] : programs_) {
      if (program->id) glDeleteProgram(program->id);
    }
    if (!ubos_.empty()) glDeleteBuffers(static_cast<GLsizei>(ubos_.size()), ubos_.data());
    glDeleteFramebuffers(1, &readFbo_);
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (screenColor_) glDeleteRenderbuffers(1, &screenColor_);
    if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
  }
  if (eglContext_) {
    std::string error;
    EGLDisplay display = SurfacelessDisplay(error);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(eglContext_));
  }
  if (sdlContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
  // SDL's video stays up for the process: quitting it unloads the GL driver,
  // which a later window would load again.
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

// Frees a slot's GL objects but leaves the names in the slot, so it must not be used again without
// a reset. Slots that do not own their objects are left alone.
void GlDevice::ReleaseSlot(GpuSlot& slot) {
  if (!slot.owned) return;
  // A texture slot holds (texture, framebuffer, depth renderbuffer); a mesh slot (vbo, ibo, vao).
  if (slot.mesh) {
    glDeleteVertexArrays(1, &slot.object3);
    glDeleteBuffers(1, &slot.object);
    if (slot.object2) glDeleteBuffers(1, &slot.object2);
    return;
  }
  if (slot.object2) glDeleteFramebuffers(1, &slot.object2);
  if (slot.object3) {
    // GL may hand the same name to a new renderbuffer, which would then pass for cleared.
    ForgetClearedDepth(slot.object3);
    glDeleteRenderbuffers(1, &slot.object3);
  }
  if (slot.object) glDeleteTextures(1, &slot.object);
}

// Works on the texture bound to the active unit, so the caller must bind it first. The sampler
// version spares the GL calls while nothing has changed.
void GlDevice::ApplySampler(const Texture& texture) {
  GpuSlot& slot = texture.gpu();
  if (slot.samplerVersion == texture.samplerVersion()) return;
  slot.samplerVersion = texture.samplerVersion();
  GLint levels = 0;
  // Read back because a mipmapped filter on a texture without its mips would make it incomplete,
  // and it would sample as black. GL's default here is 1000, so the maximum level must be set
  // before this is called.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &levels);
  const bool mips = levels > 0;
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  switch (texture.filterMode()) {
    case FilterMode::Point: minFilter = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST; magFilter = GL_NEAREST; break;
    case FilterMode::Bilinear: minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
    case FilterMode::Trilinear: minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
  }
  GLint wrap = texture.wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT
               : texture.wrapMode() == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                               : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Sends the pixel data to GL, creating the texture object if this device has none. It leaves unit
// 0 active with the texture bound, whatever was bound there before.
Status GlDevice::UploadTexture(Texture2D& texture) {
  if (texture.isExternal()) return Status::Ok();
  const TextureFormat format = texture.format();
  if (texture.width() > caps_.maxTextureSize || texture.height() > caps_.maxTextureSize) {
    std::string message = fmt::format("Texture {} is {}x{}, above the device's maximum size {}", texture.name,
                                      texture.width(), texture.height(), caps_.maxTextureSize);
    Log::Error(message);
    return Status::Fail(message);
  }
  UploadFormat u;
  const bool plain = UncompressedFormat(format, u);
  GLenum compressed = CompressedFormat(format);
  const bool isDxt = format == TextureFormat::DXT1 || format == TextureFormat::DXT5;
  const bool decodeDxt = isDxt && !caps_.s3tc;
  // Three ways are accepted: plain pixels, a compressed format the device takes, or DXT decoded to
  // RGBA on the CPU where s3tc is missing. A format with no entry in either table ends here.
  if (!plain && !decodeDxt && (compressed == 0 || (isDxt && !caps_.s3tc))) {
    std::string message = fmt::format("Texture {}: format {} is not supported on this device", texture.name,
                                      TextureFormatName(format));
    Log::Error(message);
    texture.MarkUploaded(false);
    return Status::Fail(message);
  }
  if (texture.data().empty()) return Status::Fail(fmt::format("Texture {} has no data to upload", texture.name));

  GpuSlot& slot = texture.gpu();
  // Names made by another device mean nothing in this context, so the slot is reset without
  // deleting them.
  if (slot.device != serial() || slot.object == 0) {
    slot = GpuSlot{};
    glGenTextures(1, &slot.object);
    slot.device = serial();
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, slot.object);
  const int levels = texture.mipmapCount();
  // The largest levels can be left out to save memory, but one is always kept. With 5 levels and a
  // limit of 2, levels 2, 3 and 4 become GL's 0, 1 and 2; a limit of 9 is cut to 4. A texture with
  // one level is sent whole.
  const int skip = levels > 1 ? std::min(Texture2D::masterTextureLimit(), levels - 1) : 0;
  // The decoders write plain RGBA, so the channels are used as they stand.
  if (decodeDxt) u = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, u.swizzle[0]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, u.swizzle[1]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, u.swizzle[2]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, u.swizzle[3]);
  int w = texture.width(), h = texture.height();
  std::vector<uint8_t> decoded;
  for (int level = 0; level < levels; ++level) {
    if (level >= skip) {
      const uint8_t* bytes = texture.data().data() + texture.LevelOffset(level);
      const GLint target = level - skip;
      if (plain) {
        glTexImage2D(GL_TEXTURE_2D, target, static_cast<GLint>(u.internal), w, h, 0, u.format, u.type, bytes);
      } else if (decodeDxt) {
        decoded.assign(static_cast<size_t>(w) * h * 4, 0);
        if (format == TextureFormat::DXT1) DecodeDxt1(bytes, w, h, decoded.data());
        else DecodeDxt5(bytes, w, h, decoded.data());
        glTexImage2D(GL_TEXTURE_2D, target, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded.data());
      } else {
        glCompressedTexImage2D(GL_TEXTURE_2D, target, compressed, w, h, 0,
                               static_cast<GLsizei>(LevelSize(format, w, h)), bytes);
      }
    }
    // Sizes are halved for skipped levels too, as the first one sent needs its own size. A side
    // stops at 1: 8x2, 4x1, 2x1, 1x1.
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Without this GL would expect the chain to go on and treat a texture with fewer levels as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1 - skip);
  // The number of levels may have changed, and the filter depends on it, so the sampler state is
  // marked as out of date.
  slot.samplerVersion = 0;
  ApplySampler(texture);
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    std::string message = fmt::format("Texture {} ({}x{} {}) upload failed (GL error 0x{:x})", texture.name,
                                      texture.width(), texture.height(), TextureFormatName(format), err);
    Log::Error(message);
    texture.MarkUploaded(false);
    return Status::Fail(message);
  }
  // Recorded only after success. After a failure the slot does not take on this version, so a
  // later bind can try again.
  slot.version = texture.version();
  texture.MarkUploaded(false);
  return Status::Ok();
}

// Makes the colour texture, its frame buffer and, where asked for, a depth buffer on first use;
// later calls return at once. The pixels start undefined. It changes unit 0's binding.
void GlDevice::EnsureRenderTexture(RenderTexture& texture) {
  GpuSlot& slot = texture.gpu();
  if (slot.device == serial() && slot.object) return;
  if (fingerprint_) fingerprint_->Forget(&texture);  // new storage holds nothing known
  slot = GpuSlot{};
  slot.device = serial();
  glGenTextures(1, &slot.object);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, slot.object);
  GLenum internal = GL_RGBA8, fmt = GL_RGBA, type = GL_UNSIGNED_BYTE;
  switch (texture.format()) {
    case RenderTextureFormat::Default: break;
    case RenderTextureFormat::RGB565: internal = GL_RGB565; fmt = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
    case RenderTextureFormat::ARGB4444: internal = GL_RGBA4; type = GL_UNSIGNED_SHORT_4_4_4_4; break;
    case RenderTextureFormat::ARGBHalf: internal = GL_RGBA16F; type = GL_HALF_FLOAT; break;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), texture.width(), texture.height(), 0, fmt, type,
               nullptr);
  // Set before ApplySampler, which reads it to choose a filter without mips.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  ApplySampler(texture);
  glGenFramebuffers(1, &slot.object2);
  glBindFramebuffer(GL_FRAMEBUFFER, slot.object2);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot.object, 0);
  if (texture.depthBits() > 0) {
    glGenRenderbuffers(1, &slot.object3);
    ForgetClearedDepth(slot.object3);  // a reused name holds undefined depth
    glBindRenderbuffer(GL_RENDERBUFFER, slot.object3);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, texture.width(), texture.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, slot.object3);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error(fmt::format("Render texture {} ({}x{}) cannot be drawn into", texture.name, texture.width(),
                           texture.height()));
  }
  // A texture can be made in the middle of a draw that samples it, so the frame buffer of the
  // current target is bound again. target_ still names that target here.
  GLuint fbo = target_ ? target_->gpu().object2 : screenFbo_;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// A null target means the screen. The viewport is reset to the whole target, and the fingerprint
// is told the same, so both see equal state.
void GlDevice::SetRenderTarget(RenderTexture* target) {
  if (fingerprint_) {
    const int w = target ? target->width() : width_, h = target ? target->height() : height_;
    fingerprint_->Target(target, w, h);
    fingerprint_->Viewport(0, 0, w, h);
    if (fingerprint_->dry()) {
      // A dry frame makes no GL objects, so a target without storage on this device cannot be
      // judged and the dry run is given up.
      if (target && (target->gpu().device != serial() || !target->gpu().object)) fingerprint_->Lose();
      // Set in a dry frame as well, because later calls choose sizes and the damage test by it.
      // The GL binding is left as it was.
      target_ = target;
      return;
    }
  }
  MakeCurrent();
  if (target) EnsureRenderTexture(*target);
  target_ = target;
  glBindFramebuffer(GL_FRAMEBUFFER, target ? target->gpu().object2 : screenFbo_);
  glViewport(0, 0, targetWidth(), targetHeight());
  ++stats_.setTargets;
}

void GlDevice::SetViewport(int x, int y, int width, int height) {
  if (fingerprint_) {
    fingerprint_->Viewport(x, y, width, height);
    if (fingerprint_->dry()) return;
  }
  glViewport(x, y, width, height);
}

// Needs no early return for a dry frame: it only stores the matrix, which Draw uses for bounds in
// dry frames and for uniforms in real ones.
void GlDevice::SetViewProjection(const glm::mat4& viewProjection) {
  if (fingerprint_) fingerprint_->ViewProjection(viewProjection);
  viewProjection_ = viewProjection;
}

// Colour is cleared when asked, depth only if the buffer may hold something else than the clear
// value. When both turn out needless, GL is not called at all.
void GlDevice::Clear(bool color, bool depth, const Color& value) {
  if (fingerprint_) {
    fingerprint_->Clear(color, depth, value);
    if (fingerprint_->dry()) return;
  }
  GLbitfield bits = 0;
  if (color) {
    glClearColor(std::clamp(value.r, 0.f, 1.f), std::clamp(value.g, 0.f, 1.f), std::clamp(value.b, 0.f, 1.f),
                 std::clamp(value.a, 0.f, 1.f));
    // glClear obeys the write masks, so they are opened first. For depth this matters after a draw
    // whose material does not write it.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  // Nothing here writes stencil, and depth only through depth-writing draws:
  // a depth buffer untouched since its last clear still holds the clear value,
  // and clearing it again would cost a full pass over it.
  const uint32_t depthBuffer = currentDepthBuffer();
  // A frame drawn only where it changed clears only there; the depth buffer
  // is then known clear only when it was before.
  const bool damaged = !target_ && fingerprint_ && fingerprint_->damageKnown();
  if (depth && !(depthBuffer && DepthCleared(depthBuffer))) {
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    // The buffer was not in the list, or this branch would not run, so no entry is added twice.
    if (depthBuffer && !damaged) clearedDepth_.push_back(depthBuffer);
  }
  // With known but empty damage the loop runs no turn and the screen keeps its pixels. The scissor
  // is switched off again because later passes and Present count on filling everything.
  if (bits && damaged) {
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& part : fingerprint_->damage()) {
      glScissor(part.x, part.y, part.width, part.height);
      glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
  } else if (bits) {
    glClear(bits);
  }
  ++stats_.clears;
}

// Zero for a render texture without depth; Clear then keeps no record for it.
uint32_t GlDevice::currentDepthBuffer() const { return target_ ? target_->gpu().object3 : screenDepth_; }

bool GlDevice::DepthCleared(uint32_t depthBuffer) const {
  return std::find(clearedDepth_.begin(), clearedDepth_.end(), depthBuffer) != clearedDepth_.end();
}

void GlDevice::ForgetClearedDepth(uint32_t depthBuffer) {
  clearedDepth_.erase(std::remove(clearedDepth_.begin(), clearedDepth_.end(), depthBuffer), clearedDepth_.end());
}

// Binds the texture to the given unit, uploading it first if its version moved on, and puts white
// in place of one that is missing or fails. It returns false only when white itself cannot be
// uploaded.
bool GlDevice::BindTexture(int unit, const Texture* texture) {
  if (!texture) texture = Texture2D::White().get();
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  if (auto* rt = dynamic_cast<const RenderTexture*>(texture)) {
    EnsureRenderTexture(const_cast<RenderTexture&>(*rt));
    // Making or uploading a texture switches to unit 0, so the wanted unit is chosen again before
    // binding.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  } else {
    auto* t2d = static_cast<const Texture2D*>(texture);
    GpuSlot& slot = texture->gpu();
    const bool stale = slot.device != serial() || slot.version != t2d->version();
    if (!t2d->isExternal() && stale) {
      if (t2d->data().empty() || !UploadTexture(const_cast<Texture2D&>(*t2d))) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        const Texture* white = Texture2D::White().get();
        // Without this test a white texture that fails to upload would call itself for ever.
        if (white == texture) return false;
        return BindTexture(unit, white);
      }
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }
  }
  glBindTexture(GL_TEXTURE_2D, texture->gpu().object);
  // A texture whose object belongs to someone else keeps the sampler state its owner gave it.
  if (texture->gpu().owned) ApplySampler(*texture);
  return true;
}

// Brings the mesh's buffers up to its version. The vertex array remembers the attribute layout and
// the index buffer, so Draw needs to bind nothing else.
void GlDevice::UploadMesh(const Mesh& mesh) {
  GpuSlot& slot = mesh.gpu();
  if (slot.device == serial() && slot.version == mesh.version() && slot.object3) return;
  if (slot.device != serial() || !slot.object3) {
    slot = GpuSlot{};
    slot.device = serial();
    slot.mesh = true;
    glGenVertexArrays(1, &slot.object3);
    glGenBuffers(1, &slot.object);
    glGenBuffers(1, &slot.object2);
  }
  // Bound before the buffers: the index buffer binding and the attribute pointers are stored in
  // whichever vertex array is current.
  glBindVertexArray(slot.object3);
  // A mesh that is no longer readable has no CPU data to build from, so the buffers keep what they
  // hold.
  if (mesh.isReadable()) {
    // Interleaved: position 3 floats, uv 2 floats, colour 4 bytes.
    struct Vertex {
      float x, y, z, u, v;
      uint8_t c[4];
    };
    const size_t n = mesh.vertices.size();
    vertexScratch_.resize(n * sizeof(Vertex));
    const std::span<Vertex> data(reinterpret_cast<Vertex*>(vertexScratch_.data()), n);
    for (size_t i = 0; i < n; ++i) {
      const glm::vec3& p = mesh.vertices[i];
      // Shorter uv or colour lists are allowed: vertices past their end get uv (0, 0) and white.
      glm::vec2 uv = i < mesh.uv.size() ? mesh.uv[i] : glm::vec2(0.0f);
      Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
      // Adding 0.5 rounds to the nearest step instead of down, so 0.5 gives 128 and 1.0 gives 255.
      auto b = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
      data[i] = {p.x, p.y, p.z, uv.x, uv.y, {b(c.r), b(c.g), b(c.b), b(c.a)}};
    }
    glBindBuffer(GL_ARRAY_BUFFER, slot.object);
    const size_t vbytes = std::max<size_t>(data.size() * sizeof(Vertex), 1);
    const GLenum usage = mesh.dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // A dynamic mesh that still fits is rewritten in place. Room for 100 vertices is 2400 bytes;
    // an update to 80 writes 1920 of them and keeps the capacity, so growing back to 100 allocates
    // nothing.
    if (mesh.dynamic() && vbytes <= slot.capacity) {
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data());
    } else {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), data.empty() ? nullptr : data.data(), usage);
      slot.capacity = vbytes;
    }
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // The offsets follow the Vertex struct: three floats end at byte 12, two more at 20, and four
    // colour bytes make 24. A change to the struct must be made here too.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(20));

    const auto& idx = mesh.indices();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.object2);
    if (mesh.indexFormat() == IndexFormat::UInt16) {
      std::vector<uint16_t>& small = indexScratch_;
      // Each index is narrowed to 16 bits, so a mesh in this format must not refer to a vertex
      // above 65535.
      small.assign(idx.begin(), idx.end());
      const size_t ibytes = std::max<size_t>(small.size() * 2, 2);
      if (mesh.dynamic() && ibytes <= slot.capacity2) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(small.size() * 2), small.data());
      } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), small.empty() ? nullptr : small.data(), usage);
        slot.capacity2 = ibytes;
      }
    } else {
      const size_t ibytes = std::max<size_t>(idx.size() * 4, 4);
      if (mesh.dynamic() && ibytes <= slot.capacity2) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(idx.size() * 4), idx.data());
      } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), idx.empty() ? nullptr : idx.data(), usage);
        slot.capacity2 = ibytes;
      }
    }
    // Comes last, since the vertices and indices were read until here.
    const_cast<Mesh&>(mesh).DropCpuData();
  }
  slot.version = mesh.version();
}

// Finds the program for a material, with a second variant for shaders that test for a white main
// texture. The material must have a shader.
GlDevice::Program* GlDevice::GetProgram(const Material& material, bool whiteMainTexture) {
  const Shader& shader = *material.shader();
  const bool white = whiteMainTexture && shader.testsWhiteMainTexture();
  // Most materials turn on no keyword: their program is found without a key to build.
  const bool plain = material.keywords().empty();
  // Two keys per shader: uid 7 gives 14 without the white variant and 15 with it, so keys of
  // different shaders cannot meet.
  const uint64_t plainKey = shader.uid() * 2 + (white ? 1 : 0);
  if (plain) {
    if (auto found = plainPrograms_.find(plainKey); found != plainPrograms_.end()) return found->second;
  }
  Program* program = FindOrBuildProgram(material, white);
  if (plain) plainPrograms_.emplace(plainKey, program);
  return program;
}

// Looks the variant up by shader and keywords, and compiles, links and inspects it the first time.
// It always returns a program; the caller must check failed.
GlDevice::Program* GlDevice::FindOrBuildProgram(const Material& material, bool whiteMainTexture) {
  const Shader& shader = *material.shader();
  std::vector<std::string> keywords = material.keywords();
  if (whiteMainTexture) keywords.emplace_back(Shader::kWhiteMainTexture);
  // Sorted so the order in which keywords were turned on does not matter: shader 7 with B and A,
  // or A and B, has the key "7|A|B" either way.
  std::sort(keywords.begin(), keywords.end());
  std::string key = std::to_string(shader.uid());
  for (const std::string& k : keywords) key += "|" + k;
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();

  auto program = std::make_unique<Program>();
  std::string log;
  const std::string vertexSource = shader.StageSource(true, keywords);
  PlaceVertices(vertexSource, *program);
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
  GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, shader.StageSource(false, keywords), log) : 0;
  if (vs && fs) {
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buffer[2048] = {};
      glGetProgramInfoLog(id, sizeof(buffer) - 1, nullptr, buffer);
      log += buffer;
      glDeleteProgram(id);
    } else {
      program->id = id;
    }
  }
  // A linked program no longer needs its stage objects. GL keeps an attached shader until the
  // program goes, so deleting them here is right in both outcomes.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!program->id) {
    program->failed = true;
    Log::Error(fmt::format("Shader \"{}\" failed to compile{}: {}", shader.name(),
                           keywords.empty() ? "" : " with " + key.substr(key.find('|') + 1), log));
    return programs_.emplace(key, std::move(program)).first->second.get();
  }

  GLint count = 0;
  glGetProgramiv(program->id, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program->id, static_cast<GLuint>(i), sizeof(name) - 1, nullptr, &size, &type, name);
    UniformInfo u;
    u.name = name;
    // GL reports an array under its first element, as in "_Colors[0]".
    if (auto bracket = u.name.find('['); bracket != std::string::npos) u.name.resize(bracket);
    u.type = type;
    u.size = size;
    GLuint index = static_cast<GLuint>(i);
    glGetActiveUniformsiv(program->id, 1, &index, GL_UNIFORM_BLOCK_INDEX, &u.block);
    if (u.block >= 0) {
      glGetActiveUniformsiv(program->id, 1, &index, GL_UNIFORM_OFFSET, &u.offset);
      glGetActiveUniformsiv(program->id, 1, &index, GL_UNIFORM_ARRAY_STRIDE, &u.arrayStride);
      glGetActiveUniformsiv(program->id, 1, &index, GL_UNIFORM_MATRIX_STRIDE, &u.matrixStride);
    } else {
      // Asked with the name as GL gave it, not the shortened one; a uniform inside a block has no
      // location.
      u.location = glGetUniformLocation(program->id, name);
    }
    if (u.name == "_ObjectToWorld") {
      u.builtin = UniformInfo::ObjectToWorld;
      program->usesModel = true;
    } else if (u.name == "_MatrixVP") {
      u.builtin = UniformInfo::MatrixVP;
      program->usesViewProjection = true;
    } else if (u.name == "_Time") {
      u.builtin = UniformInfo::Time;
      program->usesTime = true;
    } else if (u.name == "_ScreenParams") {
      u.builtin = UniformInfo::ScreenParams;
    }
    const std::string suffix = "_TexelSize";
    // The longer-than test leaves out a uniform called just "_TexelSize", which would name no
    // texture.
    if (u.name.size() > suffix.size() && u.name.compare(u.name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      u.texelSizeOf = Shader::PropertyId(u.name.substr(0, u.name.size() - suffix.size()));
    }
    u.property = Shader::PropertyId(u.name);
    program->uniforms.push_back(std::move(u));
  }
  GLint blocks = 0;
  glGetProgramiv(program->id, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
  for (GLint b = 0; b < blocks; ++b) {
    BlockInfo info;
    info.index = b;
    glGetActiveUniformBlockiv(program->id, static_cast<GLuint>(b), GL_UNIFORM_BLOCK_DATA_SIZE, &info.size);
    // Block b reads from binding point b, the same number Draw uses when it binds the buffers.
    glUniformBlockBinding(program->id, static_cast<GLuint>(b), static_cast<GLuint>(b));
    program->blocks.push_back(info);
    // Buffers are shared by block index among programs, so there are as many as the largest
    // program needs. Draw fills them anew each time.
    while (ubos_.size() <= static_cast<size_t>(b)) {
      GLuint ubo = 0;
      glGenBuffers(1, &ubo);
      ubos_.push_back(ubo);
    }
  }
  return programs_.emplace(key, std::move(program)).first->second.get();
}

// Runs in a fixed order: choose the program, tell the fingerprint, settle the clip rectangles, and
// only then touch GL. A draw that is dry or fills no pixel therefore costs no upload and no state
// change.
void GlDevice::Draw(const DrawRequest& request) {
  if (!request.mesh || !request.material) return;
  const Material& material = *request.material;
  const Mesh& mesh = *request.mesh;
  if (!material.shader()) return;
  // A value of the draw: its block's over its material's.
  auto find = [&](int id) -> const MaterialValue* {
    if (request.block) {
      if (const MaterialValue* v = request.block->Find(id)) return v;
    }
    return material.values().Find(id);
  };
  // Null where none is set (the white one is then bound).
  auto textureOf = [&](int id) -> const Texture* {
    const MaterialValue* v = find(id);
    const auto* texture = v ? std::get_if<std::shared_ptr<Texture>>(v) : nullptr;
    return texture ? texture->get() : nullptr;
  };
  static const int mainTextureId = Shader::PropertyId("_MainTex");
  const Texture* mainTexture = textureOf(mainTextureId);
  // A missing main texture is drawn as white, so it takes the same variant as the white texture
  // itself.
  Program* program = GetProgram(material, !mainTexture || mainTexture == Texture2D::White().get());
  if (program->failed) {
    static const Material fallback(Shader::Find("Hidden/Fallback"));
    // If the fallback shader fails as well, the draw is dropped; otherwise the call below would
    // repeat without end.
    if (&material == &fallback) return;
    DrawRequest again = request;
    again.material = &fallback;
    // The block's values were meant for the failed shader, so the fallback draws with its own.
    again.block = nullptr;
    Draw(again);
    return;
  }
  // Only these pixels are filled: the request's scissor, or the parts of the
  // frame's damage the draw reaches (none: it changes nothing on the screen).
  std::array<PixelRect, FrameFingerprint::kMaxDamageRects> clips;
  int clipCount = 0;
  bool clipped = request.scissor.has_value();
  if (request.scissor) clips[clipCount++] = *request.scissor;
  if (fingerprint_) {
    // A stage that places vertices its own way says where, in object space.
    const bool own = program->placement == FrameFingerprint::Placement::Unknown;
    // Program lines that place vertices straight in clip space use no matrix here, so their
    // positions count as they are.
    glm::mat4 toClip = program->matrices || own ? viewProjection_ * request.model : glm::mat4(1.0f);
    // The third column is what z is multiplied by; clearing it drops the mesh's z, as the stage
    // itself does when flat.
    if (program->flat || own) toClip[2] = glm::vec4(0.0f);
    const PixelRect reach = fingerprint_->Draw(request, program->usesTime, time_, program->placement, toClip);
    if (fingerprint_->dry()) return;
    if (!target_ && fingerprint_->damageKnown()) {
      clipped = true;
      // The damage clips take the place of the request's scissor, so the reach returned by the
      // fingerprint has to lie within that scissor.
      clipCount = 0;
      for (const PixelRect& part : fingerprint_->damage()) {
        // Damage at (0, 0) sized 100x100 and a reach at (50, 50) of the same size leave 50x50 at
        // (50, 50). The array has a place for each damage rectangle, up to kMaxDamageRects.
        const PixelRect clip = Meet(part, reach);
        if (!clip.empty()) clips[clipCount++] = clip;
      }
    }
  }
  if (clipped) {
    // Empty rectangles are squeezed out in place; kept never passes i, so nothing unread is
    // overwritten.
    int kept = 0;
    for (int i = 0; i < clipCount; ++i) {
      if (!clips[i].empty()) clips[kept++] = clips[i];
    }
    if (kept == 0) return;
    clipCount = kept;
  }
  UploadMesh(mesh);
  glUseProgram(program->id);

  const BlendState blend = material.blend();
  if (blend.enabled() && !request.opaque) {
    glEnable(GL_BLEND);
    glBlendFunc(GlFactor(blend.src), GlFactor(blend.dst));
    glBlendEquation(GlOp(blend.op));
  } else {
    glDisable(GL_BLEND);
  }
  if (material.zTest()) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
  // Depth is written only where the test runs.
  if (material.zTest() && material.zWrite()) ForgetClearedDepth(currentDepthBuffer());
  // Equal depth passes, so of two surfaces at the same depth the later one shows, and geometry on
  // the far plane passes against the clear value 1.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(material.zWrite() ? GL_TRUE : GL_FALSE);
  if (material.cull() == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(material.cull() == CullMode::Front ? GL_FRONT : GL_BACK);
  }

  const glm::vec4 screen(static_cast<float>(targetWidth()), static_cast<float>(targetHeight()),
                         1.0f + 1.0f / static_cast<float>(targetWidth()), 1.0f + 1.0f / static_cast<float>(targetHeight()));
  const float t = static_cast<float>(time_);
  // The same time at four speeds: at 20 seconds the shader gets (1, 20, 40, 60).
  const glm::vec4 timeValue(t / 20.0f, t, t * 2.0f, t * 3.0f);

  for (const BlockInfo& b : program->blocks) {
    // Zeroed first, so a member the material does not set reads as 0 and not as the previous
    // draw's value.
    staging_.assign(static_cast<size_t>(b.size), 0);
    for (const UniformInfo& u : program->uniforms) {
      if (u.block != b.index) continue;
      const MaterialValue* v = find(u.property);
      if (!v) continue;
      uint8_t* dst = staging_.data() + u.offset;
      // Keeps a copy inside the block. With offset 32, the third vec4 of an array (at 32) ends at
      // 80, so a block of 64 bytes leaves it out.
      auto fits = [&](size_t at, size_t n) { return u.offset + at + n <= static_cast<size_t>(b.size); };
      if (const auto* arr = std::get_if<std::vector<glm::vec4>>(v)) {
        const size_t stride = u.arrayStride > 0 ? static_cast<size_t>(u.arrayStride) : 16;
        // The shorter of the two lengths counts: six values for an array of four copy four, two
        // values leave the rest zero.
        const size_t n = std::min(arr->size(), static_cast<size_t>(u.size));
        for (size_t i = 0; i < n; ++i) {
          if (fits(i * stride, 16)) std::memcpy(dst + i * stride, &(*arr)[i], 16);
        }
      } else if (const auto* vec = std::get_if<glm::vec4>(v)) {
        // Copies just the declared components. In a block another member may follow a float
        // directly, and 16 bytes would run over it.
        if (fits(0, 16)) std::memcpy(dst, vec, u.type == GL_FLOAT ? 4 : u.type == GL_FLOAT_VEC2 ? 8 : u.type == GL_FLOAT_VEC3 ? 12 : 16);
      } else if (const auto* f = std::get_if<float>(v)) {
        if (fits(0, 4)) std::memcpy(dst, f, 4);
      } else if (const auto* m = std::get_if<glm::mat4>(v)) {
        const size_t stride = u.matrixStride > 0 ? static_cast<size_t>(u.matrixStride) : 16;
        // Copied column by column, because the driver's matrix stride may leave gaps between
        // columns.
        for (int c = 0; c < 4; ++c) {
          if (fits(c * stride, 16)) std::memcpy(dst + c * stride, glm::value_ptr((*m)[c]), 16);
        }
      }
    }
    GLuint ubo = ubos_[static_cast<size_t>(b.index)];
    glBindBuffer(GL_UNIFORM_BUFFER, ubo);
    // Gives the buffer new storage for each draw, so the driver need not wait for an earlier draw
    // that still reads the old contents.
    glBufferData(GL_UNIFORM_BUFFER, b.size, staging_.data(), GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(b.index), ubo);
  }

  // Samplers get units 0, 1, 2 and so on in the order of the uniform list.
  int unit = 0;
  for (const UniformInfo& u : program->uniforms) {
    if (u.block >= 0 || u.location < 0) continue;
    switch (u.builtin) {
      case UniformInfo::ObjectToWorld: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(request.model)); continue;
      case UniformInfo::MatrixVP: glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(viewProjection_)); continue;
      case UniformInfo::Time: glUniform4fv(u.location, 1, glm::value_ptr(timeValue)); continue;
      case UniformInfo::ScreenParams: glUniform4fv(u.location, 1, glm::value_ptr(screen)); continue;
      case UniformInfo::None: break;
    }
    if (u.type == GL_SAMPLER_2D) {
      BindTexture(unit, textureOf(u.property));
      glUniform1i(u.location, unit);
      ++unit;
      continue;
    }
    if (u.texelSizeOf >= 0) {
      const Texture* texture = textureOf(u.texelSizeOf);
      if (!texture) texture = Texture2D::White().get();
      // A 256x128 texture gives (1/256, 1/128, 256, 128); a missing one uses the size of the white
      // texture bound in its place.
      const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
      glUniform4f(u.location, 1.0f / w, 1.0f / h, w, h);
      continue;
    }
    const MaterialValue* v = find(u.property);
    // A program keeps its uniform values between draws, so a value that is not set must be sent as
    // 0 or the last material's would show through.
    glm::vec4 vec(0.0f);
    if (v) {
      if (const auto* arr = std::get_if<std::vector<glm::vec4>>(v)) {
        const GLsizei n = static_cast<GLsizei>(std::min(arr->size(), static_cast<size_t>(u.size)));
        if (u.type == GL_FLOAT_VEC4 && n > 0) glUniform4fv(u.location, n, glm::value_ptr((*arr)[0]));
        continue;
      }
      if (const auto* m = std::get_if<glm::mat4>(v)) {
        if (u.type == GL_FLOAT_MAT4) glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(*m));
        continue;
      }
      if (const auto* f = std::get_if<float>(v)) vec = glm::vec4(*f, 0, 0, 0);
      if (const auto* f = std::get_if<glm::vec4>(v)) vec = *f;
    }
    switch (u.type) {
      case GL_FLOAT: glUniform1f(u.location, vec.x); break;
      case GL_FLOAT_VEC2: glUniform2f(u.location, vec.x, vec.y); break;
      case GL_FLOAT_VEC3: glUniform3f(u.location, vec.x, vec.y, vec.z); break;
      case GL_FLOAT_VEC4: glUniform4f(u.location, vec.x, vec.y, vec.z, vec.w); break;
      // Integers and flags are stored as floats in a material and rounded here, so 2.7 becomes 3.
      case GL_INT: case GL_BOOL: glUniform1i(u.location, static_cast<GLint>(std::lround(vec.x))); break;
      default: break;
    }
  }

  glBindVertexArray(mesh.gpu().object3);
  const SubMesh& sub = mesh.subMesh();
  const GLenum mode = sub.topology == MeshTopology::Points ? GL_POINTS : GL_TRIANGLES;
  const bool wide = mesh.indexFormat() == IndexFormat::UInt32;
  static bool warnedBaseVertex = false;
  if (sub.indexCount > 0 && sub.baseVertex != 0 && !warnedBaseVertex) {
    // ES 3.0 has no base-vertex draws; meshes that need them keep base 0.
    warnedBaseVertex = true;
    Log::Warning("Base vertex offsets are not supported; drawing from vertex 0");
  }
  // This matrix serves the area measurement below and follows the uniforms the program really
  // reads, unlike the one used for bounds above.
  const glm::mat4 toClip = (program->usesViewProjection ? viewProjection_ : glm::mat4(1.0f)) *
                           (program->usesModel ? request.model : glm::mat4(1.0f));
  // Held for this draw only: clears and other passes fill the whole target.
  if (clipped) glEnable(GL_SCISSOR_TEST);
  // Without clipping there is one pass. With it the same geometry is drawn once per rectangle, so
  // a draw cut into three parts counts as three draw calls.
  for (int part = 0; part < (clipped ? clipCount : 1); ++part) {
    std::optional<PixelRect> scissor;
    if (clipped) {
      scissor = clips[part];
      glScissor(scissor->x, scissor->y, scissor->width, scissor->height);
    }
    if (sub.indexCount > 0) {
      // GL wants the start in bytes: index 30 is byte 60 with 16-bit indices and byte 120 with
      // 32-bit ones.
      const size_t offset = static_cast<size_t>(sub.indexStart) * (wide ? 4 : 2);
      glDrawElements(mode, sub.indexCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                     reinterpret_cast<void*>(offset));
    } else if (mesh.indices().empty() && sub.topology == MeshTopology::Points) {
      glDrawArrays(GL_POINTS, 0, mesh.vertexCount());
    }
    ++stats_.drawCalls;
    stats_.vertices += mesh.vertexCount();
    if (measureArea_ && sub.topology == MeshTopology::Triangles && sub.indexCount > 0) {
      const double covered =
          CoveredPixels(mesh, sub.indexStart, sub.indexCount, toClip, targetWidth(), targetHeight(), scissor);
      stats_.coveredPixels += covered;
      coveredTotal_ += covered;
    }
  }
  if (clipped) glDisable(GL_SCISSOR_TEST);
  // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
  glBindVertexArray(0);
}

// Reads from the frame buffer bound at the time. GL counts y from the bottom, so the first row
// returned is the lowest. A size of zero or less gives an empty image.
Image GlDevice::ReadPixels(int x, int y, int width, int height) {
  Image image(std::max(width, 0), std::max(height, 0));
  if (image.empty()) return image;
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  return image;
}

// Attaches the texture to a frame buffer kept for reading and returns it as 8-bit RGBA. A format
// that cannot be attached, such as a compressed one, leaves that buffer incomplete and gives an
// error.
Result<Image> GlDevice::ReadTexturePixels(const Texture& texture) {
  GLuint name = 0;
  if (auto* rt = dynamic_cast<const RenderTexture*>(&texture)) {
    EnsureRenderTexture(const_cast<RenderTexture&>(*rt));
    name = rt->gpu().object;
  } else {
    auto& t2d = const_cast<Texture2D&>(static_cast<const Texture2D&>(texture));
    if (!t2d.isExternal() && (t2d.gpu().device != serial() || t2d.gpu().version != t2d.version())) {
      if (Status s = UploadTexture(t2d); !s) return Result<Image>::Fail(s.error());
    }
    name = t2d.gpu().object;
  }
  // Texture2D formats are stored in GL's channel order and put right by the
  // sampler's swizzle; the read-back applies the same swizzle.
  UploadFormat stored;
  bool half = false;
  if (auto* t2d = dynamic_cast<const Texture2D*>(&texture); t2d && UncompressedFormat(t2d->format(), stored)) {
    half = t2d->format() == TextureFormat::RGBAHalf;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
  Result<Image> result = Result<Image>::Fail(fmt::format("Texture {} cannot be read back", texture.name));
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    const int w = texture.width(), h = texture.height();
    Image image(w, h);
    if (half) {
      // Float targets read back only as floats.
      std::vector<float> floats(static_cast<size_t>(w) * h * 4);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, floats.data());
      for (size_t i = 0; i < floats.size(); ++i) {
        // Values outside 0 to 1 are lost: a half-float 3.0 comes back as 255.
        image.rgba[i] = static_cast<uint8_t>(std::clamp(floats[i], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    } else {
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    }
    SwizzleAsSampled(stored.swizzle, image);
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
      result = Result<Image>::Fail(fmt::format("Texture {} read-back failed (GL error 0x{:x})", texture.name, err));
    } else {
      result = std::move(image);
    }
  }
  // Detached so the reading buffer does not keep hold of a texture that may be deleted, then the
  // current target is bound again for the draws that follow.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target_ ? target_->gpu().object2 : screenFbo_);
  return result;
}

// Copies the offscreen frame into the window and swaps. The offscreen target keeps its pixels, so
// the same frame can be shown again later. Clears and blits obey the scissor test, so it must be
// off here, as Clear and Draw leave it.
void GlDevice::Present() {
  if (!window_) {
    // Nothing swaps a headless frame: without a flush the driver keeps queueing
    // the frames' work (and what it holds) for as long as the run lasts.
    glFlush();
    return;
  }
  // The frame into the window, centred; the bars black.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawableWidth_, drawableHeight_);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // With a drawable 1001 high and a frame of 900, areaY_ is 50 from the top and the frame starts
  // 51 from the bottom; the odd pixel goes to the lower bar.
  const int bottom = drawableHeight_ - areaY_ - height_;  // GL counts from the bottom
  glBlitFramebuffer(0, 0, width_, height_, areaX_, bottom, areaX_ + width_, bottom + height_, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  glBindFramebuffer(GL_FRAMEBUFFER, target_ ? target_->gpu().object2 : screenFbo_);
  // The viewport goes back to the whole target; one set through SetViewport before has to be set
  // again.
  glViewport(0, 0, targetWidth(), targetHeight());
  presentedWidth_ = drawableWidth_;
  presentedHeight_ = drawableHeight_;
  presentedExposures_ = Screen::exposures();
}

// For turns in which no new frame is drawn: shows the held frame again if the drawable changed
// size or the window was exposed since the last swap.
void GlDevice::PresentIfStale() {
  if (!window_) return;
  if (presentedWidth_ != drawableWidth_ || presentedHeight_ != drawableHeight_ ||
      presentedExposures_ != Screen::exposures()) {
    Present();
  }
}

// Takes up a new drawable size and returns true only if the frame itself changed size, so that its
// contents must be drawn anew.
bool GlDevice::RefreshSize() {
  if (!window_) return false;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  if (w <= 0 || h <= 0 || (w == drawableWidth_ && h == drawableHeight_)) return false;
  const int oldWidth = width_, oldHeight = height_;
  FitToDrawable(w, h);
  // A window may grow only at its bars. For a 720x1280 shape, going from 1920x1080 to 2000x1080
  // leaves the frame at 607x1080, so the target keeps its pixels; PresentIfStale sees the new
  // drawable size and shows them in the new place.
  if (width_ == oldWidth && height_ == oldHeight) return false;
  ScreenTargetResized();
  return true;
}

// Turns the frame on its side by swapping its two dimensions. Returns false when it already lies
// as asked or is square, where a swap would change nothing.
bool GlDevice::SetLandscape(bool landscape) {
  if (!window_) {
    if ((width_ > height_) == landscape || width_ == height_) return false;
    std::swap(width_, height_);
    ScreenTargetResized();
    return true;
  }
  if ((shapeWidth_ > shapeHeight_) == landscape || shapeWidth_ == shapeHeight_) return false;
  std::swap(shapeWidth_, shapeHeight_);
  auto* window = static_cast<SDL_Window*>(window_);
  // In full screen the display sets the window's size, so only the shape turns and the bars move.
  if (!fullscreen_) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_SetWindowSize(window, h, w);
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  // If SDL gives no size, the old frame's sides are used the other way round.
  FitToDrawable(w > 0 ? w : height_, h > 0 ? h : width_);
  ScreenTargetResized();
  return true;
}

// The screen target anew at the new size; the old one's pixels are gone.
void GlDevice::ScreenTargetResized() {
  MakeCurrent();
  if (Status allocated = AllocateScreenTarget(); !allocated) Log::Error(allocated.error());
  if (fingerprint_) fingerprint_->Forget(nullptr);  // the new screen holds nothing yet
  // Allocating left the screen's frame buffer bound, but a render texture may be the current
  // target.
  glBindFramebuffer(GL_FRAMEBUFFER, target_ ? target_->gpu().object2 : screenFbo_);
  glViewport(0, 0, targetWidth(), targetHeight());
}

// The flag follows only when SDL accepted the change. The frame is not resized here; RefreshSize
// finds the new drawable size.
void GlDevice::ToggleFullscreen() {
  if (!window_) return;
  const bool on = !fullscreen_;
  if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
}

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro under the address sanitizer while Clang answers through __has_feature. The
// second test is nested, since a preprocessor without __has_feature could not parse it within the
// same condition.
#define KESTROVA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_ASAN 1
#endif
#endif

#ifdef KESTROVA_ASAN
// Mesa keeps a few allocations for the life of the process that it never frees,
// and so do the desktop session libraries a window brings in (D-Bus, fontconfig's cache).
extern "C" const char* __lsan_default_suppressions() {
  // The leak checker looks this function up by name, hence the C linkage, and matches each pattern
  // against the modules in a leak's call stack. That works only for modules still loaded at exit,
  // which PinDriverModule sees to for the driver.
  return "leak:_dri.so\nleak:libEGL_mesa\nleak:libgallium\nleak:libglapi\nleak:libLLVM\nleak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}
#endif
