/*
 * Turns command-line words into steps, runs each against one GameService and formats its outcome
 * as JSON. Run clears pending_, Start picks the service call by step name, and the call's
 * callbacks or the constructor's hooks fill pending_ while Run pumps frames. The save point in
 * save_ is carried from step to step, so the order of steps matters: a load has to come before the
 * steps that work on a save.
 */
#include "tools/api_call/api_session.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace kestrova::tools {

using api::GameService;

namespace {

ApiSession::Outcome Ok(GameService::OptionalStatus status = std::nullopt) { return {true, std::nullopt, status}; }
ApiSession::Outcome Failed(std::string error) { return {false, std::move(error), std::nullopt}; }

}  // namespace

// The table drives both parsing and the tool's usage text. A name added here also needs a branch
// in Start, and its count must cover the arguments that branch reads.
const std::vector<std::pair<std::string, int>>& ApiSession::StepArity() {
  static const std::vector<std::pair<std::string, int>> steps = {
      {"Login", 0},                 {"GetUserStatus", 0},        {"SetLanguage", 1},
      {"DownloadLanguageList", 0},  {"DownloadI18N", 0},         {"DownloadResourcesList", 0},
      {"LoadGameProgress", 1},      {"SaveGameProgress", 0},     {"EndChapter", 0},
      {"NextChapter", 0},           {"JumpToChapter", 1},        {"RestartChapter", 0},
      {"RestartEpisode", 0},        {"ResetGameProgress", 0},    {"RequestTicketRefill", 0},
      {"RequestVideoBonus", 0},     {"RequestMinigameStart", 0}, {"RequestMinigameAdBonus", 0},
      {"GetLocalProducts", 0},      {"RequestLocalPurchase", 2}, {"RequestExchange", 1},
      {"GetShopProducts", 0},       {"GetAdBanners", 0},         {"GetSocialUrls", 0},
  };
  return steps;
}

platform::Result<std::vector<ApiSession::Step>> ApiSession::ParseSteps(const std::vector<std::string>& words) {
  using R = platform::Result<std::vector<Step>>;
  std::vector<Step> steps;
  for (size_t i = 0; i < words.size();) {
    // 0 is a real arity, so -1 marks an unknown name. It is ruled out before the cast below, where
    // it would wrap to a huge size.
    int arity = -1;
    for (const auto& [name, n] : StepArity()) {
      if (name == words[i]) arity = n;
    }
    // A surplus argument also ends here, since it is read as the next step's name: "Login x" fails
    // on "x".
    if (arity < 0) return R::Fail("unknown step \"" + words[i] + "\"");
    // The sum is the index just past the last argument. For "RequestLocalPurchase gem" it is 0 + 1
    // + 2 = 3, more than the 2 words given, so the step is refused.
    if (i + 1 + static_cast<size_t>(arity) > words.size()) {
      return R::Fail(words[i] + " takes " + std::to_string(arity) + " argument(s)");
    }
    // Takes the words from i + 1 up to i + 1 + arity. With "JumpToChapter c3 Login" the first step
    // gets "c3" and i moves from 0 to 2. Arguments are not checked against step names, so
    // "JumpToChapter Login" jumps to "Login".
    Step step{words[i], {words.begin() + static_cast<long>(i) + 1, words.begin() + static_cast<long>(i) + 1 + arity}};
    i += 1 + static_cast<size_t>(arity);
    steps.push_back(std::move(step));
  }
  return steps;
}

ApiSession::ApiSession(std::string packageName, std::string userName, std::string password)
    : packageName_(packageName), userName_(userName) {
  // Moving userName is fine because userName_ was copied from it in the initialiser list; Login
  // needs that copy later. The hooks set below capture this, so the session must stay at one
  // address while the service lives.
  service_ = std::make_unique<GameService>(packageName, std::move(userName), std::move(password), nullptr);
  // These two answers reach the hooks instead of an operation's callbacks.
  service_->OnMaintenance([this](int till, api::String, api::String) {
    pending_ = Failed("maintenance until " + std::to_string(till));
  });
  service_->OnForceUpdate([this] { pending_ = Failed("update required"); });
}

std::string ApiSession::JsonLine(const Step& step, const Outcome& outcome) {
  // The ordered variant prints keys in the order they are inserted. A missing error or status is
  // written as null, so every line has the same four keys.
  nlohmann::ordered_json line;
  line["step"] = step.name;
  line["ok"] = outcome.ok;
  line["error"] = outcome.error ? nlohmann::ordered_json(*outcome.error) : nlohmann::ordered_json(nullptr);
  if (outcome.status) {
    line["status"] = {{"ruby", outcome.status->ruby}, {"ticket", outcome.status->ticket}, {"point", outcome.status->point}};
  } else {
    line["status"] = nullptr;
  }
  return line.dump();
}

ApiSession::Outcome ApiSession::Run(const Step& step, const std::function<void()>& pump, double timeoutSeconds) {
  // Must come before Start, which can answer before it returns, as with a bad COUNT. The loop
  // below then ends without a single pump.
  pending_.reset();
  // A callback may run twice on a faulty path; the first outcome stands.
  auto settled = std::make_shared<bool>(false);
  // The flag is shared because the service may still hold this callback after Run has returned.
  // Once it is set, a late answer to a timed-out step cannot pass for the outcome of the next one.
  Start(step, [this, settled](Outcome outcome) {
    if (*settled) return;
    *settled = true;
    pending_ = std::move(outcome);
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!pending_) {
    // Checked between pumps, so one long pump can overrun the limit. The message drops fractions:
    // a limit of 2.5 reads "2 s".
    if (std::chrono::steady_clock::now() > end) {
      *settled = true;
      return Failed("no answer within " + std::to_string(static_cast<int>(timeoutSeconds)) + " s");
    }
    pump();
  }
  *settled = true;
  return *pending_;
}

// Runs `then` at once when a language is already set; otherwise it fetches the list and selects
// the first entry. A failure on the way goes to `done`, and `then` does not run. The callbacks
// copy both functions, since the references may be gone when the answer arrives.
void ApiSession::EnsureLanguage(const std::function<void()>& then, const Done& done) {
  if (service_->language()) {
    then();
    return;
  }
  auto fail = [done](const std::string& e) { done(Failed(e)); };
  service_->DownloadLanguageList(
      [this, then, fail](std::vector<api::String> titles) {
        if (titles.empty() || !titles.front()) {
          fail("the server lists no language");
          return;
        }
        service_->SetLanguage(titles.front(), then, fail);
      },
      fail);
}

void ApiSession::Start(const Step& step, const Done& done) {
  const std::string& name = step.name;
  // Refers to the caller's step, so call it before Start returns and copy the result into any
  // callback, as SetLanguage does. at() throws if a step has fewer arguments than its branch
  // reads, which ParseSteps prevents.
  const auto arg = [&step](size_t i) { return step.args.at(i); };
  auto fail = [done](const std::string& e) { done(Failed(e)); };
  // An answer without a save leaves the previous one in place, so later steps still have it to
  // work on.
  auto keepSave = [this, done](GameService::SavePtr save, GameService::OptionalStatus status) {
    if (save) save_ = save;
    done(Ok(status));
  };

  if (name == "Login") {
    EnsureLanguage(
        [this, done, fail] {
          service_->Login(userName_, packageName_, std::nullopt,
                          [done](GameService::DramaPtr, GameService::Constants, GameService::Bonus,
                                 GameService::OptionalStatus status) { done(Ok(status)); },
                          fail);
        },
        done);
  } else if (name == "GetUserStatus") {
    service_->GetUserStatus([done](GameService::OptionalStatus s) { done(Ok(s)); }, fail);
  } else if (name == "SetLanguage") {
    auto run = [this, done, fail, language = arg(0)] { service_->SetLanguage(language, [done] { done(Ok()); }, fail); };
    // The list is fetched first if the service has none yet; its contents are not looked at here,
    // and the service judges the name.
    if (service_->languages()) {
      run();
    } else {
      service_->DownloadLanguageList([run](std::vector<api::String>) { run(); }, fail);
    }
  } else if (name == "DownloadLanguageList") {
    service_->DownloadLanguageList([done](std::vector<api::String>) { done(Ok()); }, fail);
  } else if (name == "DownloadI18N") {
    service_->DownloadI18N([done](std::map<std::string, std::string>) { done(Ok()); }, fail);
  } else if (name == "DownloadResourcesList") {
    service_->DownloadResourcesList([done](std::vector<GameService::ResourceEntry>) { done(Ok()); }, fail);
  } else if (name == "LoadGameProgress") {
    service_->LoadGameProgress(
        arg(0),
        [this, done](GameService::SavePtr save) {
          // Unlike keepSave, this stores whatever came back, even an empty save.
          save_ = save;
          done(Ok());
        },
        fail);
  } else if (name == "SaveGameProgress") {
    // Passes save_ as earlier steps left it, empty if none set it. The save in the answer is
    // dropped, so save_ stays the same object.
    service_->SaveGameProgress(save_, [done](GameService::SavePtr) { done(Ok()); }, fail);
  } else if (name == "EndChapter") {
    service_->EndChapter(save_, [done](GameService::Bonus, GameService::OptionalStatus s) { done(Ok(s)); }, fail);
  } else if (name == "NextChapter") {
    service_->NextChapter(save_, keepSave, fail);
  } else if (name == "JumpToChapter") {
    service_->JumpToChapter(arg(0), save_, keepSave, fail);
  } else if (name == "RestartChapter") {
    service_->RestartChapter(save_, keepSave, fail);
  } else if (name == "RestartEpisode") {
    service_->RestartEpisode(save_, keepSave, fail);
  } else if (name == "ResetGameProgress") {
    // This callback brings no status, so the JSON line shows null for it.
    service_->ResetGameProgress(save_, [keepSave](GameService::SavePtr s) { keepSave(s, std::nullopt); }, fail);
  } else if (name == "RequestTicketRefill") {
    // The bool is ignored: "ok" says the operation answered, whichever value it gave.
    service_->RequestTicketRefill([done](bool, GameService::OptionalStatus s) { done(Ok(s)); }, fail);
  } else if (name == "RequestVideoBonus") {
    service_->RequestVideoBonus([done](bool, GameService::OptionalStatus s) { done(Ok(s)); }, fail);
  } else if (name == "RequestMinigameStart") {
    service_->RequestMinigameStart([done](GameService::MinigameResult, GameService::OptionalStatus s) { done(Ok(s)); },
                                   fail);
  } else if (name == "RequestMinigameAdBonus") {
    service_->RequestMinigameAdBonus([done](GameService::OptionalStatus s) { done(Ok(s)); }, fail);
  } else if (name == "GetLocalProducts") {
    service_->GetLocalProducts([done](std::vector<GameService::LocalProduct>) { done(Ok()); }, fail);
  } else if (name == "RequestLocalPurchase") {
    int count = 0;
    // stoi throws both for text without a number and for one too large for int. Either is reported
    // as a failed step, and returning here keeps the purchase from being sent with a count of 0.
    try {
      count = std::stoi(arg(1));
    } catch (const std::exception&) {
      fail("COUNT is no number: " + arg(1));
      return;
    }
    service_->RequestLocalPurchase(arg(0), count,
                                   [done](GameService::LocalProducts, GameService::OptionalStatus s) { done(Ok(s)); },
                                   fail);
  } else if (name == "RequestExchange") {
    service_->RequestExchange(arg(0), [done](GameService::OptionalStatus s) { done(Ok(s)); }, fail);
  } else if (name == "GetShopProducts") {
    service_->GetShopProducts([done](auto, auto) { done(Ok()); }, fail);
  } else if (name == "GetAdBanners") {
    service_->GetAdBanners([done](auto) { done(Ok()); }, fail);
  } else if (name == "GetSocialUrls") {
    service_->GetSocialUrls([done](GameService::SocialUrls) { done(Ok()); }, fail);
  } else {
    // Reached by a Step built without ParseSteps, or by a table entry that has no branch above.
    // Answering here spares Run from waiting out its whole timeout.
    fail("unknown step");
  }
}

}  // namespace kestrova::tools
