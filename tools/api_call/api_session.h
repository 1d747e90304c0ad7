#pragma once
// ApiSession: runs game-service operations one after the other, as a script
// of steps, each an operation's name and its arguments, and reports each as
// one JSON line: {"step", "ok", "error", "status": {"ruby", "ticket", "point"}}.
// It keeps what the steps pass on (the loaded save point) between them.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "api/game_service.h"

namespace kestrova::tools {

class ApiSession {
 public:
  struct Step {
    std::string name;
    std::vector<std::string> args;
  };
  struct Outcome {
    bool ok = false;
    std::optional<std::string> error;
    api::GameService::OptionalStatus status;
  };

  // Splits a command line's words into steps: a known name starts one, the
  // words after it are its arguments. Fails on an unknown name or a wrong
  // number of arguments.
  static platform::Result<std::vector<Step>> ParseSteps(const std::vector<std::string>& words);
  static const std::vector<std::pair<std::string, int>>& StepArity();

  ApiSession(std::string packageName, std::string userName, std::string password);

  // Runs one step to its end (frames stepped by `pump` until it finishes, at
  // most `timeoutSeconds` of wall time).
  Outcome Run(const Step& step, const std::function<void()>& pump, double timeoutSeconds);
  static std::string JsonLine(const Step& step, const Outcome& outcome);

 private:
  using Done = std::function<void(Outcome)>;
  void Start(const Step& step, const Done& done);
  void EnsureLanguage(const std::function<void()>& then, const Done& done);

  std::string packageName_;
  std::string userName_;
  std::unique_ptr<api::GameService> service_;
  api::GameService::SavePtr save_;
  std::optional<Outcome> pending_;
};

}  // namespace kestrova::tools
