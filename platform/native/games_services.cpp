/*
 * Holds the current games service and implements the scripted fake. The fake's sign-in returns at
 * once and hands its answer to a routine that runs it on a later frame.
 */
#include "platform/native/games_services.h"

#include "platform/core/routine.h"
#include "platform/core/routine_runner.h"

namespace platform {

namespace {

std::shared_ptr<GamesServices>& Slot() {
  static std::shared_ptr<GamesServices> slot = std::make_shared<DesktopGamesServices>();
  return slot;
}

Routine AnswerNextFrame(std::function<void()> answer) {
  co_await NextFrame{};
  answer();
}

}  // namespace

// The reference lasts only until Set replaces the service.
GamesServices& GamesServices::Current() { return *Slot(); }

void GamesServices::Set(std::shared_ptr<GamesServices> services) {
  Slot() = services ? std::move(services) : std::make_shared<DesktopGamesServices>();
}

Status FakeGamesServices::Activate() {
  calls.push_back("Activate");
  return activateResult;
}

GamesUser FakeGamesServices::localUser() const {
  calls.push_back("localUser");
  return user;
}

Status FakeGamesServices::Authenticate(std::function<void(bool)> done) {
  calls.push_back("Authenticate");
  if (!authenticateStart) return authenticateStart;
  // Captures this, so the fake must still exist when the answer runs. The outcome and id are read
  // then, so a test can change them after Authenticate returns.
  RoutineRunner::Start(AnswerNextFrame([this, done = std::move(done)] {
    if (authenticateSucceeds) {
      user.authenticated = true;
      user.id = idAfterSignIn;
    }
    if (done) done(authenticateSucceeds);
  }));
  return Status::Ok();
}

}  // namespace platform
