/*
 * Turns a script of taps into a run's input. Parse splits the text into frame-numbered lines, kept
 * as text for the platform's parser, and steps; Attach installs the former as the input source,
 * and BeforeFrame tries the current step once per call. A step that Run reports done moves the
 * cursor on, while one that outlasts both timeouts sets the error, and from then on no step is
 * run. Attach has to come before the first BeforeFrame: without a driver a screen wait cannot
 * succeed and a shot does nothing.
 */
#include "app/tap_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/app_driver.h"
#include "app/app_root.h"
#include "app/loading_ui.h"
#include "app/menu_ui.h"
#include "app/widget_tap.h"
#include "platform/core/application.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "story_ui/game_text_ui.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_view.h"

namespace kestrova::player {
namespace {

std::string Trim(const std::string& s) {
  // The kept text is the half-open range a to b, so a blank string ends with a == b and gives "".
  // The casts matter because isspace is undefined for negative values, which bytes of UTF-8 text
  // are where char is signed.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Every shown text of the app's layers (story, menus, loading).
std::vector<platform::Text*> ShownTexts() {
  std::vector<platform::Text*> out;
  for (platform::SceneObject* root : platform::World::Current().roots())
    if (root->activeInHierarchy())
      for (platform::Text* t : root->GetComponentsInChildren<platform::Text>()) out.push_back(t);
  return out;
}

std::string Describe(const TapScript::Step& step) {
  using Kind = TapScript::Step::Kind;
  switch (step.kind) {
    case Kind::Press: return "press " + step.argument;
    case Kind::WaitScreen: return "wait screen " + step.argument;
    case Kind::WaitText: return "wait text " + step.argument;
    case Kind::WaitFrames: return "wait frames " + step.argument;
    case Kind::Shot: return "shot " + step.argument;
    case Kind::Key: return "key " + step.argument;
    case Kind::Tap: return fmt::format("tap {} {}", step.x, step.y);
    case Kind::Quit: return "quit";
  }
  return "";
}

// What a label shows: its rich-text tags left out, and so are the characters
// a typing reveal still draws transparent (their colour tag ends in alpha 00).
// Matching the raw text took "=" for a text box mid-reveal.
std::string ShownText(const platform::Text& label) {
  const std::string& text = label.text();
  if (!label.supportRichText()) return text;
  std::string shown;
  std::vector<bool> colours;  // open colour tags, whether each is transparent
  // Counts the open transparent tags instead of holding a flag, so a visible colour nested inside
  // a transparent one stays hidden.
  size_t hidden = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '<' with no '>' after it is plain text; anything between the two is dropped as a tag,
    // known or not.
    const size_t close = text[i] == '<' ? text.find('>', i) : std::string::npos;
    if (close == std::string::npos) {
      if (hidden == 0) shown += text[i];
      continue;
    }
    const std::string tag = text.substr(i + 1, close - i - 1);
    if (tag.rfind("color=", 0) == 0) {
      // "color=#FFFFFF00" is 15 characters with the alpha digits at 13 and 14, so it counts as
      // transparent. The six-digit form is 13 long and counts as visible.
      const bool transparent = tag.size() == 15 && tag[6] == '#' && tag.compare(13, 2, "00") == 0;
      // Visible colours are pushed too, so that each closing tag pops its own opener.
      colours.push_back(transparent);
      hidden += transparent;
    } else if (tag == "/color" && !colours.empty()) {
      hidden -= colours.back();
      colours.pop_back();
    }
    i = close;
  }
  return shown;
}

// The shown objects under a root that take a click (buttons and toggles
// only while interactable), in order.
std::vector<platform::SceneObject*> Controls(platform::SceneObject* root) {
  std::vector<platform::SceneObject*> out;
  for (platform::Behaviour* b : root->GetComponentsInChildren<platform::Behaviour>()) {
    // The click interface is no base of Behaviour, so the cast looks at the object's real type.
    if (!b->isActiveAndEnabled() || !dynamic_cast<platform::IPointerClickHandler*>(b)) continue;
    if (auto* button = dynamic_cast<platform::Button*>(b); button && !button->interactable) continue;
    if (auto* toggle = dynamic_cast<platform::Toggle*>(b); toggle && !toggle->interactable) continue;
    if (out.empty() || out.back() != b->sceneObject()) out.push_back(b->sceneObject());
  }
  return out;
}

}  // namespace

platform::Result<std::unique_ptr<TapScript>> TapScript::Parse(const std::string& text) {
  using R = platform::Result<std::unique_ptr<TapScript>>;
  auto script = std::make_unique<TapScript>();
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // A '#' starts a comment anywhere in a line: "press OK # confirm" becomes "press OK", and the
    // words of a step cannot hold a '#'. Without one, find gives npos and the whole line is kept.
    std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    if (std::isdigit(static_cast<unsigned char>(line[0]))) {
      script->framed_ += line + "\n";
      continue;
    }
    // The number counts blank and comment lines too, so errors name the line as an editor shows
    // it.
    Step step{Step::Kind::Press, "", 0, 0, number};
    // The prefixes end in a space and the line is already trimmed, so a bare "press" matches none
    // of them and is refused as an unknown step.
    if (StartsWith(line, "press ")) {
      step.kind = Step::Kind::Press;
      step.argument = Trim(line.substr(6));
    } else if (StartsWith(line, "wait screen ")) {
      step.kind = Step::Kind::WaitScreen;
      step.argument = Trim(line.substr(12));
    } else if (StartsWith(line, "wait frames ")) {
      step.kind = Step::Kind::WaitFrames;
      step.argument = Trim(line.substr(12));
      std::istringstream count(step.argument);
      if (!(count >> step.frames) || step.frames < 1)
        return R::Fail(fmt::format("taps line {}: wait frames wants a count", number));
    } else if (StartsWith(line, "wait text ")) {
      step.kind = Step::Kind::WaitText;
      step.argument = Trim(line.substr(10));
    } else if (StartsWith(line, "tap ")) {
      step.kind = Step::Kind::Tap;
      std::istringstream xy(line.substr(4));
      if (!(xy >> step.x >> step.y)) return R::Fail(fmt::format("taps line {}: tap wants <x> <y>", number));
    } else if (StartsWith(line, "shot ")) {
      step.kind = Step::Kind::Shot;
      step.argument = Trim(line.substr(5));
    } else if (line == "quit") {
      step.kind = Step::Kind::Quit;
    } else if (StartsWith(line, "key ")) {
      step.kind = Step::Kind::Key;
      step.argument = Trim(line.substr(4));
      if (step.argument != "escape" && step.argument != "space" && step.argument != "enter")
        return R::Fail(fmt::format("taps line {}: key wants escape, space or enter", number));
    } else {
      return R::Fail(fmt::format("taps line {}: unknown step \"{}\"", number, line));
    }
    if (step.kind != Step::Kind::Tap && step.kind != Step::Kind::Quit && step.argument.empty())
      return R::Fail(fmt::format("taps line {}: the step names nothing", number));
    script->steps_.push_back(std::move(step));
  }
  if (!script->framed_.empty()) {
    // Parsed here only to report a bad line at load time; the result is dropped and Attach parses
    // the text again.
    auto check = platform::ScriptedInput::Parse(script->framed_);
    if (!check) return R::Fail(check.error());
  }
  return R(std::move(script));
}

platform::Result<std::unique_ptr<TapScript>> TapScript::Load(const std::string& path) {
  // Binary mode leaves any carriage returns in the text; Trim takes them off as white space.
  std::ifstream in(path, std::ios::binary);
  if (!in) return platform::Result<std::unique_ptr<TapScript>>::Fail("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

void TapScript::Attach(AppRoot& root, AppDriver& driver) {
  root_ = &root;
  // Held as a plain pointer, so the driver must outlive the last BeforeFrame.
  driver_ = &driver;
  if (!framed_.empty())
    if (auto input = platform::ScriptedInput::Parse(framed_)) {
      // Read before the next line moves the input away.
      lastFramed_ = (*input)->lastFrame();
      platform::Input::SetSource(std::move(input).value());
    }
}

// Strictly greater, so that the last input's own frame is over: with input on frame 120 the script
// is done from frame 121.
bool TapScript::allDone() const { return finished() && platform::Time::frameCount() > lastFramed_; }

void TapScript::BeforeFrame() {
  if (failed() || finished()) return;
  const Step& step = steps_[next_];
  const auto now = std::chrono::steady_clock::now();
  // A zero count marks the first try of a step, which is when its real-time limit starts.
  if (waited_ == 0) stepStart_ = now;
  // At most one step finishes per call, even if it is done at once, so two presses in a row are
  // queued in different calls.
  if (Run(step)) {
    ++next_;
    waited_ = 0;
  } else if (++waited_ > timeoutFrames &&
             std::chrono::duration<double>(now - stepStart_).count() >= timeoutSeconds) {
    // Both limits must have passed. At 600 frames a second the default 1800 frames go by in 3
    // seconds, yet the step is still retried until 30 seconds are up.
    error_ = fmt::format("taps line {} ({}): not done after {} frames", step.line, Describe(step), timeoutFrames);
    // The reason comes from the last try, since Run clears it at the start of each one.
    if (step.kind == Step::Kind::Press)
      error_ += pressMiss_.empty() ? fmt::format(": no shown button says \"{}\"", step.argument) : ": " + pressMiss_;
  }
}

bool TapScript::Run(const Step& step) {
  switch (step.kind) {
    case Step::Kind::WaitScreen:
      return driver_ && driver_->ScreenName() == step.argument;
    case Step::Kind::WaitFrames:
      // The count rises after each failed try: "wait frames 3" fails with 0, 1 and 2 and is done
      // on the fourth call. A count above timeoutFrames can run into the timeout.
      return waited_ >= step.frames;
    case Step::Kind::WaitText:
      for (platform::Text* t : ShownTexts())
        if (t->text().find(step.argument) != std::string::npos) return true;
      return false;
    case Step::Kind::Press: {
      // The first shown control with the words that a tap at its visible part reaches.
      pressMiss_.clear();
      // A match that cannot be reached does not end the search; a later control with the same
      // words may still take the tap.
      for (platform::SceneObject* root : platform::World::Current().roots()) {
        if (!root->activeInHierarchy()) continue;
        const std::vector<platform::SceneObject*> controls = Controls(root);
        for (platform::SceneObject* control : controls) {
          for (platform::Text* label : control->GetComponentsInChildren<platform::Text>()) {
            if (ShownText(*label).find(step.argument) == std::string::npos) continue;
            // A label is its nearest control's: the text box that reads on does not say "Log".
            platform::SceneObject* owner = label->sceneObject();
            // The label comes from the control's own subtree, so the climb meets that control at
            // the latest and does not run past the root.
            while (owner != control && std::find(controls.begin(), controls.end(), owner) == controls.end())
              owner = owner->parent();
            if (owner != control) continue;
            const TapAim aim = AimAt(control);
            if (aim.reached) {
              QueueTap(aim.point);
              return true;
            }
            // Keeps the first match's reason, so later ones do not replace it in the error.
            if (pressMiss_.empty()) pressMiss_ = aim.why;
            // Other labels of this control would aim at the same rect, so go on to the next
            // control.
            break;
          }
        }
      }
      // Not a failure yet: the press is tried again on the next call, so a script can press a
      // button that has still to appear.
      return false;
    }
    case Step::Kind::Tap:
      QueueTap({step.x, step.y});
      return true;
    case Step::Kind::Quit:
      platform::Application::Quit();
      return true;
    case Step::Kind::Shot:
      if (driver_) {
        driver_->Shot(step.argument);
        driver_->Check(step.argument);
      }
      return true;
    case Step::Kind::Key: {
      platform::InputEvent key;
      key.kind = platform::InputEvent::Kind::KeyDown;
      // Parse admits only these three names, which is why the last branch can stand for enter.
      key.key = step.argument == "escape" ? platform::Key::Escape
                : step.argument == "space" ? platform::Key::Space
                                           : platform::Key::Enter;
      platform::Input::Queue(key);
      return true;
    }
  }
  return false;
}

}  // namespace kestrova::player
