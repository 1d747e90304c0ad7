#pragma once
// Games-services sign-in: activation, the local player and its sign-in.
//
//   GamesServices          interface; Current(), Set(), Reset()
//   DesktopGamesServices   Linux default: activates, has no local player
//   FakeGamesServices      scripted answers, recorded calls; sign-in answers on a later frame

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform {

struct GamesUser {
  bool exists = false;
  bool authenticated = false;
  std::string id;  // the player id; empty until signed in
};

class GamesServices {
 public:
  virtual ~GamesServices() = default;
  virtual Status Activate() = 0;
  virtual GamesUser localUser() const = 0;
  // Starts signing the local player in; `done(success)` runs later on the main
  // thread. A failed start returns the error and never calls `done`.
  virtual Status Authenticate(std::function<void(bool)> done) = 0;

  static GamesServices& Current();
  static void Set(std::shared_ptr<GamesServices> services);  // null = the desktop default
  static void Reset() { Set(nullptr); }
};

class DesktopGamesServices : public GamesServices {
 public:
  Status Activate() override { return Status::Ok(); }
  GamesUser localUser() const override { return {}; }
  Status Authenticate(std::function<void(bool)>) override {
    return Status::Fail("games services are not available on this platform");
  }
};

class FakeGamesServices : public GamesServices {
 public:
  // Script.
  Status activateResult = Status::Ok();
  GamesUser user{true, false, ""};
  Status authenticateStart = Status::Ok();  // a failure here is returned by Authenticate
  bool authenticateSucceeds = true;
  std::string idAfterSignIn = "player-1";  // becomes the user's id on a successful sign-in

  // Record.
  mutable std::vector<std::string> calls;  // "Activate", "localUser", "Authenticate"

  Status Activate() override;
  GamesUser localUser() const override;
  Status Authenticate(std::function<void(bool)> done) override;
};

}  // namespace platform
