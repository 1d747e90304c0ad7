/*
 * Turns an object and logs input once per frame through Update, while a routine runs beside them
 * on game time and reads the angle that the first behaviour has set.
 */
#include "app/player/demo.h"

#include <fmt/format.h>

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/routine_runner.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace kestrova::player {
namespace {

using namespace platform;

class Spinner : public Behaviour {
 protected:
  void Update() override {
    SceneObject* o = sceneObject();
    // Scaling by the frame's length gives 90 degrees a second at whatever frame rate: a 1/30 s
    // frame adds 3 degrees.
    o->SetLocalAngle(o->localAngle() + 90.0f * Time::deltaTime());
  }
};

class TapReporter : public Behaviour {
 protected:
  void Update() override {
    if (Input::PointerWentDown()) {
      const auto p = Input::pointerPosition();
      Log::Info(fmt::format("tap at ({:.0f}, {:.0f}) on frame {}", p.x, p.y, Time::frameCount()));
    }
    if (Input::GetKeyDown(Key::Escape)) Log::Info(fmt::format("back key on frame {}", Time::frameCount()));
  }
};

// The Ref is taken by value, so the routine keeps its own after BuildDemoScene returns.
Routine HalfSeconds(Ref<SceneObject> spinner) {
  while (spinner.alive()) {
    co_await WaitForSeconds{0.5};
    // The spinner may be destroyed during the wait, so it is checked again before use.
    if (!spinner.alive()) break;
    Log::Info(fmt::format("{:.1f} s of game time, spinner at {:.0f} degrees", Time::time(),
                          spinner->localAngle()));
  }
}

}  // namespace

void BuildDemoScene() {
  SceneObject* spinner = SceneObject::Create("Spinner");
  spinner->AddComponent<Spinner>();
  SceneObject::Create("Taps")->AddComponent<TapReporter>();
  RoutineRunner::Start(HalfSeconds(spinner));
}

}  // namespace kestrova::player
