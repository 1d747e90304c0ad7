// api_call: game-service operations against a game server, in order.
//
//   api_call --server ORIGIN --data DIR [--package NAME] [--timeout S] STEP...
//
// The API is at ORIGIN/api and OAuth at ORIGIN/oauth (unless --config names a
// configuration file that gives them); the account, saves and caches live in
// DIR. A step is an operation's name followed by its arguments:
//   Login  GetUserStatus  LoadGameProgress EPISODE  SaveGameProgress  EndChapter
//   NextChapter  RequestLocalPurchase KEY COUNT  RequestExchange ID  ...
// Each step prints one JSON line; the exit code is 0 when every step ran.

#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "api/config_strings.h"
#include "api/user_identity.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "tools/api_call/api_session.h"

namespace {

int Usage(const std::string& error) {
  if (!error.empty()) std::cerr << "api_call: " << error << "\n";
  std::cerr << "usage: api_call --server ORIGIN --data DIR [--config FILE] [--package NAME] [--timeout S] STEP...\n"
               "steps:";
  for (const auto& [name, arity] : kestrova::tools::ApiSession::StepArity()) {
    std::cerr << " " << name;
    for (int i = 0; i < arity; ++i) std::cerr << " ARG";
  }
  std::cerr << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using kestrova::api::ConfigStrings;
  std::string server, dataDir, configFile, packageName = "dev.kestrova.story";
  double timeout = 60;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (a == "--server") {
      if (!value(server)) return Usage("--server needs an ORIGIN");
    } else if (a == "--data") {
      if (!value(dataDir)) return Usage("--data needs a folder");
    } else if (a == "--config") {
      if (!value(configFile)) return Usage("--config needs a file");
    } else if (a == "--package") {
      if (!value(packageName)) return Usage("--package needs a name");
    } else if (a == "--timeout") {
      if (!value(text)) return Usage("--timeout needs seconds");
      timeout = std::atof(text.c_str());
    } else if (a == "--help" || a == "-h") {
      return Usage("");
    } else {
      words.push_back(a);
    }
  }
  if (server.empty() && configFile.empty()) return Usage("--server ORIGIN is required");
  if (dataDir.empty()) return Usage("--data DIR is required");
  auto steps = kestrova::tools::ApiSession::ParseSteps(words);
  if (!steps) return Usage(steps.error());

  platform::Log::SetConsoleEnabled(false);
  platform::Application::SetPersistentDataPath(dataDir);
  platform::Application::SetTemporaryCachePath(dataDir + "/cache");
  if (!configFile.empty()) {
    if (auto loaded = ConfigStrings::LoadFile(configFile); !loaded) return Usage(loaded.error());
  }
  if (!server.empty()) ConfigStrings::SetServerOrigin(server);

  platform::World world(platform::WorldSettings{0, 1.0 / 3.0});
  kestrova::api::UserIdentity identity;
  kestrova::tools::ApiSession session(packageName, identity.userName(), identity.password());
  const auto pump = [&world] {
    world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  for (const auto& step : *steps) {
    const auto outcome = session.Run(step, pump, timeout);
    std::cout << kestrova::tools::ApiSession::JsonLine(step, outcome) << std::endl;
  }
  return 0;
}
