/*
 * Hands out blit handles and texture names from counters and logs each C call. The C functions and
 * the FakeVideoBlit queries share one state, and each takes its mutex for the whole call.
 */
#include "platform/gfx/native_video_blit.h"

#include <mutex>
#include <set>

#include "platform/gfx/render_thread.h"

namespace platform {

namespace {

struct BlitState {
  std::mutex mutex;
  std::vector<FakeVideoBlit::Call> calls;
  std::set<intptr_t> live;
  intptr_t nextBlit = 1;
  int nextTexture = 100;
  int initializeResult = 0;
};

BlitState& State() {
  static BlitState state;
  return state;
}

// The caller must already hold the mutex: it is not recursive, so locking here would hang. The
// thread flag is filled in here, and the false that callers pass is overwritten.
void Record(FakeVideoBlit::Call call) {
  call.renderThread = RenderThread::OnRenderThread();
  State().calls.push_back(call);
}

}  // namespace

std::vector<FakeVideoBlit::Call> FakeVideoBlit::calls() {
  std::lock_guard lock(State().mutex);
  // The copy is made under the lock, so callers can walk it while other threads go on recording.
  return State().calls;
}

int FakeVideoBlit::count(const std::string& function) {
  std::lock_guard lock(State().mutex);
  int n = 0;
  for (const Call& c : State().calls) n += c.function == function;
  return n;
}

int FakeVideoBlit::liveBlits() {
  std::lock_guard lock(State().mutex);
  return static_cast<int>(State().live.size());
}

void FakeVideoBlit::SetInitializeResult(int textureName) {
  std::lock_guard lock(State().mutex);
  State().initializeResult = textureName;
}

void FakeVideoBlit::Reset() {
  std::lock_guard lock(State().mutex);
  State().calls.clear();
  State().live.clear();
  // Handles start at 1 again, so one kept from before the reset can equal a new one.
  State().nextBlit = 1;
  State().nextTexture = 100;
  State().initializeResult = 0;
}

}  // namespace platform

using platform::FakeVideoBlit;

extern "C" intptr_t NativeVideoPlayerBlit_Create() {
  auto& s = platform::State();
  std::lock_guard lock(s.mutex);
  intptr_t blit = s.nextBlit++;
  s.live.insert(blit);
  platform::Record({"Create", blit, 0, 0, 0, false});
  return blit;
}

extern "C" int NativeVideoPlayerBlit_Initialize(intptr_t blit, int width, int height, int sourceTexture) {
  auto& s = platform::State();
  std::lock_guard lock(s.mutex);
  platform::Record({"Initialize", blit, width, height, sourceTexture, false});
  // Already logged by now: a call on an unknown or destroyed handle shows in the record but gets
  // 0.
  if (!s.live.count(blit)) return 0;
  // A forced result leaves the counter alone: after 100 and 101, forcing 7 gives 7, and going back
  // to 0 gives 102.
  return s.initializeResult != 0 ? s.initializeResult : s.nextTexture++;
}

extern "C" void NativeVideoPlayerBlit_Update(intptr_t blit) {
  auto& s = platform::State();
  std::lock_guard lock(s.mutex);
  platform::Record({"Update", blit, 0, 0, 0, false});
}

extern "C" void NativeVideoPlayerBlit_Destroy(intptr_t blit) {
  auto& s = platform::State();
  std::lock_guard lock(s.mutex);
  platform::Record({"Destroy", blit, 0, 0, 0, false});
  // Erasing an unknown handle does nothing, so a second Destroy only adds a log entry.
  s.live.erase(blit);
}
