// The Android backend over the simulated bridge: a scripted plugin class, the
// recording blit library and a pumped render thread, so the exact call
// sequence on each thread can be checked.

#include <gtest/gtest.h>

#include <thread>

#include "media/android_video_backend.h"
#include "platform/core/log.h"
#include "platform/gfx/native_video_blit.h"
#include "platform/gfx/render_thread.h"
#include "platform/reset.h"
#include "platform/native/scripted_java_class.h"
#include "platform/gfx/system_info.h"

namespace kestrova::player {
namespace {

using platform::FakeVideoBlit;
using platform::LogCapture;
using platform::RenderThread;
using platform::android::AndroidJNI;
using platform::android::JavaArgs;
using platform::android::JavaValue;
using platform::android::ScriptedJavaClass;
using Result = platform::Result<JavaValue>;

// Drives the backend against a scripted plugin class, a recording blit library and a render
// thread. In pumped mode the backend's GL work is only queued, and a test runs it with Pump, which
// makes the order of calls repeatable. These helpers hold static state, so both ends of a test
// reset them.
class AndroidVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatformState();
    platform::Log::SetConsoleEnabled(false);
    AndroidVideoBackend::ResetForTests();
    AndroidJNI::Reset();
    FakeVideoBlit::Reset();
    RenderThread::SetMode(RenderThread::Mode::Pumped);
    platform::SystemInfo::SetGraphicsDeviceType(platform::GraphicsDeviceType::OpenGLES3);
    plugin_.reset();  // before the new one registers under the same name
    // By default loading works, the video is ready at once at 64 by 48 and the plugin's texture is
    // 7. A test overrides only the answers it is about.
    plugin_ = std::make_unique<ScriptedJavaClass>(AndroidVideoBackend::s_pluginClassName);
    plugin_->Returns("isAvailable", true);
    plugin_->Returns("videoWithPath", true);
    plugin_->Returns("videoWithData", true);
    plugin_->Returns("isReady", true);
    plugin_->Returns("getVideoWidth", int32_t(64));
    plugin_->Returns("getVideoHeight", int32_t(48));
    plugin_->Returns("createGLESTexture", int32_t(7));
    plugin_->Returns("updateGLES", true);
  }
  void TearDown() override {
    // The render thread is reset before the plugin goes, since its events call into the plugin.
    RenderThread::Reset();
    plugin_.reset();
    AndroidVideoBackend::ResetForTests();
    AndroidJNI::Reset();
    FakeVideoBlit::Reset();
    platform::ResetPlatformState();
    platform::Log::SetConsoleEnabled(true);
  }

  // Answers from a list, one per call, the last one repeated.
  static ScriptedJavaClass::Handler Sequence(std::vector<JavaValue> answers) {
    // The lambda's own captures are const, and copies of the handler must share one count, so the
    // counter lives behind a shared pointer.
    auto calls = std::make_shared<size_t>(0);
    return [answers, calls](int, const JavaArgs&) -> Result {
      // For {false, false, true} the indices run 0, 1, 2, 2 and so on. The list must not be empty,
      // because size() - 1 would wrap.
      return answers[std::min((*calls)++, answers.size() - 1)];
    };
  }

  std::vector<std::string> BlitCalls() {
    std::vector<std::string> out;
    for (const auto& c : FakeVideoBlit::calls()) out.push_back(c.function);
    return out;
  }

  std::unique_ptr<ScriptedJavaClass> plugin_;
};

TEST_F(AndroidVideo, FromLoadToShownFramesInTheCallOrderOfEachThread) {
  plugin_->On("isReady", Sequence({false, false, true}));
  // A width of -1 means not known yet, so the next update asks again, without a new isReady.
  plugin_->On("getVideoWidth", Sequence({int32_t(-1), int32_t(64)}));
  LogCapture logs;
  AndroidVideoBackend backend;
  ASSERT_TRUE(backend.LoadLocal("/videos/a.mp4", true));
  EXPECT_EQ(backend.id(), 0);
  EXPECT_EQ(plugin_->methodNames(), (std::vector<std::string>{"isAvailable", "<init>", "videoWithPath"}));
  EXPECT_EQ(plugin_->calls()[2].args, (JavaArgs{std::string("/videos/a.mp4"), true}));

  plugin_->ClearCalls();
  backend.Update();  // not ready
  backend.Update();  // not ready
  backend.Update();  // ready, width not known yet
  backend.Update();  // size known: create-blit requested
  EXPECT_EQ(plugin_->methodNames(), (std::vector<std::string>{"isReady", "isReady", "isReady", "getVideoWidth",
                                                              "getVideoWidth", "getVideoHeight"}));
  EXPECT_EQ(logs.Count("Called to create Blit"), 1u);
  // The create-blit event is only queued; the backend cannot be ready until the render thread has
  // run it.
  EXPECT_EQ(RenderThread::pending(), 1u);
  EXPECT_FALSE(backend.IsReady());

  plugin_->ClearCalls();
  EXPECT_EQ(RenderThread::Pump(), 1);
  ASSERT_EQ(plugin_->methodNames(), std::vector<std::string>{"createGLESTexture"});
  EXPECT_TRUE(plugin_->calls()[0].renderThread);
  EXPECT_TRUE(plugin_->calls()[0].attached) << "the render thread attaches before calling the plugin";
  auto blit = FakeVideoBlit::calls();
  ASSERT_EQ(BlitCalls(), (std::vector<std::string>{"Create", "Initialize"}));
  EXPECT_EQ(blit[1].width, 64);
  EXPECT_EQ(blit[1].height, 48);
  EXPECT_EQ(blit[1].sourceTexture, 7);
  EXPECT_TRUE(blit[1].renderThread);

  backend.Update();  // wraps the destination texture and sends the first update event
  ASSERT_TRUE(backend.IsReady());
  auto texture = backend.GetTexture();
  EXPECT_TRUE(texture->isExternal());
  // Not the plugin's texture 7: the backend shows the texture the blit copies into.
  EXPECT_EQ(texture->gpu().object, 100u);
  EXPECT_EQ(texture->width(), 64);
  plugin_->On("updateGLES", Sequence({true, false}));
  backend.Update();
  // One event comes from the update that made the backend ready and one from the update after it.
  // The plugin reports a new frame only for the first, hence a single copy.
  EXPECT_EQ(RenderThread::Pump(), 2);
  EXPECT_EQ(plugin_->count("updateGLES"), 2);
  EXPECT_EQ(FakeVideoBlit::count("Update"), 1) << "only a new frame is copied";
  EXPECT_EQ(plugin_->count("getVideoWidth"), 0) << "the size is not asked again";

  plugin_->ClearCalls();
  backend.Play();
  backend.Pause();
  backend.Stop();
  EXPECT_EQ(plugin_->methodNames(), (std::vector<std::string>{"playVideo", "pauseVideo", "stopVideo"}));
  EXPECT_FALSE(backend.LoadUrl("https://127.0.0.1/a.mp4", false));

  // Release with a blit: the render thread finishes it, and updates still queued copy nothing.
  backend.Update();
  plugin_->ClearCalls();
  // releaseVideo reaches the plugin at once, but the GL side can only go on the render thread, so
  // the backend stays registered until its release event has run there.
  backend.Release();
  EXPECT_EQ(plugin_->methodNames(), std::vector<std::string>{"releaseVideo"});
  EXPECT_EQ(backend.GetTexture(), nullptr);
  EXPECT_EQ(AndroidVideoBackend::registeredCount(), 1u) << "unregistered by the release event";
  // Clears the record so that it holds only what the pump below does.
  FakeVideoBlit::Reset();
  RenderThread::Pump();
  EXPECT_EQ(BlitCalls(), std::vector<std::string>{"Destroy"});
  EXPECT_EQ(plugin_->methodNames(), (std::vector<std::string>{"releaseVideo", "releaseSurface"}));
  EXPECT_TRUE(plugin_->calls()[1].renderThread);
  EXPECT_EQ(AndroidVideoBackend::registeredCount(), 0u);
  EXPECT_EQ(plugin_->instancesAlive(), 0);
}

TEST_F(AndroidVideo, BytesGoThroughANewByteArrayThatIsDeletedAfterTheCall) {
  // 250 lies above 127 and is -6 as a signed Java byte, so it checks that the value survives the
  // crossing.
  const std::vector<uint8_t> bytes{0, 1, 2, 250};
  AndroidVideoBackend backend;
  ASSERT_TRUE(backend.LoadData(bytes, false));
  auto calls = plugin_->calls();
  ASSERT_EQ(calls.back().method, "videoWithData");
  ASSERT_EQ(calls.back().arrays.size(), 1u);
  EXPECT_EQ(calls.back().arrays[0], bytes);
  EXPECT_EQ(std::get<bool>(calls.back().args[1]), false);
  EXPECT_EQ(AndroidJNI::liveLocalRefs(), 0);
  backend.Release();
}

// An exception from the constructor, a load, the size or the release is logged as an error with
// its message. A refusal by return value is silent, and so is a throwing isReady, where the load
// itself has still succeeded.
TEST_F(AndroidVideo, PluginFailuresBecomeTheirLogLines) {
  struct Case {
    const char* name;
    std::function<void(ScriptedJavaClass&)> script;
    bool loads;
    const char* logLine;  // null: silent
  };
  const Case cases[] = {
      {"constructor throws", [](ScriptedJavaClass& p) { p.Throws("<init>", "no decoder"); }, false,
       "Unable to create android video: no decoder"},
      {"path refused", [](ScriptedJavaClass& p) { p.Returns("videoWithPath", false); }, false, nullptr},
      {"path throws", [](ScriptedJavaClass& p) { p.Throws("videoWithPath", "IOException: gone"); }, false,
       "unable to load android video IOException: gone"},
      {"width throws", [](ScriptedJavaClass& p) { p.Throws("getVideoWidth", "IllegalState"); }, true,
       "NativeVideoPlayer.Update IllegalState"},
      {"height throws", [](ScriptedJavaClass& p) { p.Throws("getVideoHeight", "IllegalState"); }, true,
       "NativeVideoPlayer.Update IllegalState"},
      {"release throws", [](ScriptedJavaClass& p) { p.Throws("releaseVideo", "busy"); }, true,
       "unable to release android video busy"},
      {"isReady throws", [](ScriptedJavaClass& p) { p.Throws("isReady", "later"); }, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's set-up and tear-down run once more for each row, so that no row sees the
    // script or registry of another.
    SetUp();
    c.script(*plugin_);
    LogCapture logs;
    {
      // The inner scope destroys the backend before the live plugin instances are counted.
      AndroidVideoBackend backend;
      EXPECT_EQ(backend.LoadLocal("/v.mp4", false), c.loads);
      backend.Update();
      backend.Update();
      backend.Release();
      EXPECT_EQ(AndroidVideoBackend::registeredCount(), 0u) << "released, or never registered";
    }
    EXPECT_EQ(plugin_->instancesAlive(), 0) << "the instance is let go";
    size_t errors = 0;
    for (const auto& e : logs.entries()) errors += e.level == platform::LogLevel::Error;
    if (c.logLine) {
      EXPECT_TRUE(logs.Contains(platform::LogLevel::Error, c.logLine));
      // At least one, not exactly one: the backend is updated twice, and a failing update may log
      // each time.
      EXPECT_GE(errors, 1u);
    } else {
      EXPECT_EQ(errors, 0u);
    }
    TearDown();
  }
}

// IsAvailable and LoadLocal both ask, yet the plugin is called once, even when its answer was a
// refusal. Vulkan is refused before the plugin is asked, and an exception counts as not available
// without a log line.
TEST_F(AndroidVideo, AvailabilityIsWorkedOutOncePerRun) {
  struct Case {
    platform::GraphicsDeviceType api;
    std::function<void(ScriptedJavaClass&)> script;
    bool available;
    int pluginCalls;
  };
  const Case cases[] = {
      {platform::GraphicsDeviceType::OpenGLES3, [](ScriptedJavaClass&) {}, true, 1},
      {platform::GraphicsDeviceType::OpenGLES2, [](ScriptedJavaClass&) {}, true, 1},
      {platform::GraphicsDeviceType::Vulkan, [](ScriptedJavaClass&) {}, false, 0},
      {platform::GraphicsDeviceType::OpenGLES3, [](ScriptedJavaClass& p) { p.Returns("isAvailable", false); },
       false, 1},
      {platform::GraphicsDeviceType::OpenGLES3, [](ScriptedJavaClass& p) { p.Throws("isAvailable", "x"); }, false,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.api));
    // Drops the answer kept from the row before, which would otherwise decide this one.
    AndroidVideoBackend::ResetForTests();
    plugin_->ClearCalls();
    platform::SystemInfo::SetGraphicsDeviceType(c.api);
    c.script(*plugin_);
    LogCapture logs;
    EXPECT_EQ(AndroidVideoBackend::IsAvailable(), c.available);
    AndroidVideoBackend backend;
    EXPECT_EQ(backend.LoadLocal("/v.mp4", false), c.available) << "every load asks again, of the kept answer";
    EXPECT_EQ(plugin_->count("isAvailable"), c.pluginCalls);
    EXPECT_EQ(plugin_->count("<init>"), c.available ? 1 : 0);
    EXPECT_TRUE(logs.entries().empty());
    backend.Release();
    // The rows share one plugin, so a changed answer has to be put back.
    plugin_->Returns("isAvailable", true);
  }
}

// A number is given out only when a load succeeds: the failed backend stays at -1 and uses none
// up, so after 0 and 1 the next is 2, although both earlier ones have been released.
TEST_F(AndroidVideo, RegistryNumbersFollowSuccessfulLoadsAndAreNotReused) {
  AndroidVideoBackend first, second, failed, third;
  ASSERT_TRUE(first.LoadLocal("/a.mp4", false));
  ASSERT_TRUE(second.LoadLocal("/b.mp4", false));
  plugin_->Returns("videoWithPath", false);
  EXPECT_FALSE(failed.LoadLocal("/c.mp4", false));
  EXPECT_EQ(failed.id(), -1);
  plugin_->Returns("videoWithPath", true);
  EXPECT_EQ(first.id(), 0);
  EXPECT_EQ(second.id(), 1);
  first.Release();
  second.Release();
  ASSERT_TRUE(third.LoadLocal("/d.mp4", false));
  EXPECT_EQ(third.id(), 2);
  third.Release();
}

TEST_F(AndroidVideo, ReleaseBeforeTheBlitExistsUnregistersAtOnce) {
  AndroidVideoBackend backend;
  ASSERT_TRUE(backend.LoadLocal("/a.mp4", false));
  backend.Update();  // create-blit issued, not yet run
  ASSERT_EQ(RenderThread::pending(), 1u);
  // With no blit there is nothing for the render thread to clean up, so the entry goes at once and
  // not through a release event. The create event is still queued and must do nothing when it
  // runs.
  backend.Release();
  EXPECT_EQ(AndroidVideoBackend::registeredCount(), 0u);
  RenderThread::Pump();
  EXPECT_TRUE(FakeVideoBlit::calls().empty()) << "the late event finds no backend";
  EXPECT_EQ(plugin_->count("createGLESTexture"), 0);
  EXPECT_EQ(plugin_->count("releaseSurface"), 0) << "no GL side, so no surface to release";
  EXPECT_EQ(plugin_->instancesAlive(), 0);
}

TEST_F(AndroidVideo, AFailedBlitNeverTurnsReady) {
  FakeVideoBlit::SetInitializeResult(-1);
  plugin_->Throws("createGLESTexture", "no context");
  AndroidVideoBackend backend;
  ASSERT_TRUE(backend.LoadLocal("/a.mp4", false));
  // Five rounds are ample: with a working blit the second update would already find it ready.
  for (int i = 0; i < 5; ++i) {
    backend.Update();
    RenderThread::Pump();
  }
  EXPECT_FALSE(backend.IsReady());
  EXPECT_EQ(FakeVideoBlit::calls()[1].sourceTexture, 0) << "a failed createGLESTexture passes 0";
  // Even a blit whose initialisation failed has been created, and the release event has to destroy
  // it.
  backend.Release();
  RenderThread::Pump();
  EXPECT_EQ(FakeVideoBlit::liveBlits(), 0);
}

// Uses a real second thread, so Flush, which waits for the queued events, stands after each step
// that queues one. Without it the results would depend on timing.
TEST_F(AndroidVideo, EventsRunOnTheRenderThreadWhenThreaded) {
  RenderThread::SetMode(RenderThread::Mode::Threaded);
  AndroidVideoBackend backend;
  ASSERT_TRUE(backend.LoadLocal("/a.mp4", false));
  for (int i = 0; i < 4 && !backend.IsReady(); ++i) {
    backend.Update();
    RenderThread::Flush();
  }
  ASSERT_TRUE(backend.IsReady());
  backend.Update();
  RenderThread::Flush();
  backend.Release();
  RenderThread::Flush();
  for (const auto& call : plugin_->calls()) {
    // These three methods need the GL context and so belong on the render thread; the plugin's
    // other calls have to stay off it.
    const bool renderSide =
        call.method == "createGLESTexture" || call.method == "updateGLES" || call.method == "releaseSurface";
    EXPECT_EQ(call.renderThread, renderSide) << call.method;
    if (renderSide) {
      EXPECT_TRUE(call.attached) << call.method;
    }
  }
  EXPECT_EQ(plugin_->count("releaseSurface"), 1);
  EXPECT_EQ(AndroidVideoBackend::registeredCount(), 0u);
}

}  // namespace
}  // namespace kestrova::player
