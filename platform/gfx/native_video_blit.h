#pragma once
// The native library "nativevideoplayerblit": copies the video plugin's GL
// texture into an RGBA destination texture, on the render thread. This build
// carries an in-process stand-in that records its calls (FakeVideoBlit).

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
intptr_t NativeVideoPlayerBlit_Create();
// GL name (1 or more) of the destination texture of width x height.
int NativeVideoPlayerBlit_Initialize(intptr_t blit, int width, int height, int sourceTexture);
void NativeVideoPlayerBlit_Update(intptr_t blit);
void NativeVideoPlayerBlit_Destroy(intptr_t blit);
}

namespace platform {

class FakeVideoBlit {
 public:
  struct Call {
    std::string function;  // "Create", "Initialize", "Update", "Destroy"
    intptr_t blit = 0;
    int width = 0;
    int height = 0;
    int sourceTexture = 0;
    bool renderThread = false;
  };
  static std::vector<Call> calls();
  static int count(const std::string& function);
  static int liveBlits();
  // What Initialize answers from now on; 0 = a fresh texture name (100, 101...).
  static void SetInitializeResult(int textureName);
  static void Reset();
};

}  // namespace platform
