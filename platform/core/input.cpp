/*
 * Turns input events into per-frame touches, pressed keys and typed text, held as a service of the
 * current World. The first Input call made under a World hooks InputState::Frame into its Input
 * phase; each run ages the previous touches, then applies carried, queued and polled events in
 * that order. Getters read the result, which stays the same until the next run, and give empty
 * answers without a World. ScriptedInput is a source that replays events by frame number, added by
 * calls or parsed from text.
 */
#include "platform/core/input.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/files.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// touches holds at most one entry per finger, in order of pressing; the front one acts as the
// primary pointer.
struct InputState {
  std::unique_ptr<InputSource> source;
  std::vector<InputEvent> queued;   // from Input::Queue
  std::vector<InputEvent> carried;  // held back to the next frame
  std::vector<Touch> touches;
  glm::vec2 lastPointer{0.0f};
  bool keys[kKeyCount] = {};
  std::string typed;
  Input::OverUiHook overUi;
  bool hooked = false;

  // The pointer goes straight into the vector, so it is valid only until a touch is added or
  // erased.
  Touch* Find(int finger) {
    for (Touch& t : touches)
      if (t.fingerId == finger) return &t;
    return nullptr;
  }

  void Frame() {
    // A finished touch stays listed for the frame in which it ended, so getters can see the
    // release, and is dropped at the start of the next.
    std::erase_if(touches, [](const Touch& t) {
      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Survivors start as Stationary, so Began lasts one frame and a finger without events reads as
    // resting.
    for (Touch& t : touches) t.phase = TouchPhase::Stationary;
    for (bool& k : keys) k = false;
    typed.clear();

    // Held-back events are older than new ones, so they go first. They are moved out because Apply
    // may append to carried while this list is being walked.
    std::vector<InputEvent> events = std::move(carried);
    carried.clear();
    events.insert(events.end(), queued.begin(), queued.end());
    queued.clear();
    if (source) source->Poll(events);
    for (const InputEvent& e : events) Apply(e);
    // Remembers the primary position for the time after the last finger is gone.
    if (!touches.empty()) lastPointer = touches.front().position;
  }

  void Apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    if (e.kind == Kind::KeyDown) {
      const int k = static_cast<int>(e.key);
      if (k >= 0 && k < kKeyCount) keys[k] = true;
      return;
    }
    if (e.kind == Kind::Text) {
      typed += e.text;
      return;
    }
    Touch* t = Find(e.fingerId);
    switch (e.kind) {
      case Kind::Down:
        if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) {
          carried.push_back(e);  // the finger was released this frame: press again next frame
        } else if (t) {
          // A repeated press of a finger already down only moves it; its phase and press time
          // stay.
          t->position = e.position;
        } else {
          // The press time is when the event is applied, so a press held back a frame gets the
          // later time.
          touches.push_back({e.fingerId, e.position, TouchPhase::Began, Time::realTime()});
        }
        break;
      case Kind::Move:
        // Moves of a finger that is not down are ignored and do not shift the pointer position.
        if (!t) break;
        if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
          // Keeps the move behind a press that was held back. If a resting finger sends Up, Down,
          // Move in one frame, it shows Ended now; next frame the Down gives Began and the Move
          // sets its position.
          carried.push_back(e);
          break;
        }
        t->position = e.position;
        // A touch that moves in its first frame stays Began, or PointerWentDown would miss the
        // press.
        if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        break;
      case Kind::Up:
      case Kind::Cancel:
        if (!t) break;
        // With Down and Up both arriving in frame 10, the touch is Began in 10, Ended in 11 and
        // gone in 12.
        if (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
          carried.push_back(e);  // seen pressed for one frame first
          break;
        }
        t->position = e.position;
        t->phase = e.kind == Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
      case Kind::KeyDown:
      case Kind::Text:
        break;
    }
  }
};

// Returns null without a current World; each caller then uses a default or drops the request.
InputState* State() {
  World* world = World::TryCurrent();
  if (!world) return nullptr;
  InputState& s = world->Service<InputState>();
  // Registers the callback once per World. It captures s by reference, so the service must keep
  // its address for as long as the callback can run.
  if (!s.hooked) {
    s.hooked = true;
    world->AddPhaseCallback(FramePhase::Input, [&s] { s.Frame(); });
  }
  return &s;
}

// touches() returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<Touch> kNoTouches;

}  // namespace

void ScriptedInput::AddTap(int64_t frame, glm::vec2 position, int fingerId) {
  // Pointer events ignore the key, so Escape merely fills the field.
  Add(frame, {InputEvent::Kind::Down, fingerId, position, Key::Escape});
  Add(frame + 1, {InputEvent::Kind::Up, fingerId, position, Key::Escape});
}

void ScriptedInput::AddKey(int64_t frame, Key key) { Add(frame, {InputEvent::Kind::KeyDown, 0, {}, key}); }

void ScriptedInput::AddText(int64_t frame, std::string text) {
  InputEvent e;
  e.kind = InputEvent::Kind::Text;
  e.text = std::move(text);
  Add(frame, std::move(e));
}

void ScriptedInput::Poll(std::vector<InputEvent>& out) {
  const int64_t frame = Time::frameCount();
  // Taking past frames too means nothing is lost when frames are skipped: events for 3 and 5 both
  // come out at a first poll in frame 5. Events of one frame keep the order in which they were
  // added.
  while (!queue_.empty() && queue_.begin()->first <= frame) {
    out.push_back(queue_.begin()->second);
    queue_.erase(queue_.begin());
  }
}

Result<std::unique_ptr<ScriptedInput>> ScriptedInput::Parse(const std::string& text) {
  using Out = Result<std::unique_ptr<ScriptedInput>>;
  auto script = std::make_unique<ScriptedInput>();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so error messages match the line numbers of the text.
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    auto bad = [&](const std::string& why) { return Out::Fail("taps line " + std::to_string(number) + ": " + why); };
    // The whole word must be a finite number below 1e9 in size: "12px" fails because parsing stops
    // at the p. The limit also keeps the later casts to integers in range.
    auto number_at = [&](size_t i, double& out) {
      if (i >= words.size()) return false;
      char* end = nullptr;
      out = std::strtod(words[i].c_str(), &end);
      return end && *end == '\0' && std::isfinite(out) && std::fabs(out) < 1e9;
    };
    double frame = 0, x = 0, y = 0, finger = 0;
    if (!number_at(0, frame) || frame < 0) return bad("expected a frame number");
    // Fractions are cut off, so 10.7 means frame 10.
    const auto f = static_cast<int64_t>(frame);
    size_t at = 1;
    std::string verb = "tap";
    // A number in second place means the short form for a tap. In "30 100 200" coordinates start
    // at word 1; in "30 down 100 200" they start at word 2.
    if (double probe; !number_at(1, probe)) {
      verb = words[1];
      at = 2;
    }
    if (verb == "key") {
      if (words.size() != 3) return bad("expected: <frame> key escape|space|enter");
      const std::string& k = words[2];
      if (k == "escape" || k == "back") script->AddKey(f, Key::Escape);
      else if (k == "space") script->AddKey(f, Key::Space);
      else if (k == "enter") script->AddKey(f, Key::Enter);
      else return bad("unknown key " + k);
      continue;
    }
    if (!number_at(at, x) || !number_at(at + 1, y)) return bad("expected <x> <y>");
    // The finger is optional and defaults to 0. In "30 down 100 200 1" it is word 4, and a further
    // word is rejected below.
    if (words.size() > at + 2 && (!number_at(at + 2, finger) || finger < 0)) return bad("expected a finger number");
    if (words.size() > at + 3) return bad("too many values");
    const glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
    const int id = static_cast<int>(finger);
    if (verb == "tap") script->AddTap(f, p, id);
    else if (verb == "down") script->Add(f, {InputEvent::Kind::Down, id, p, Key::Escape});
    else if (verb == "move") script->Add(f, {InputEvent::Kind::Move, id, p, Key::Escape});
    else if (verb == "up") script->Add(f, {InputEvent::Kind::Up, id, p, Key::Escape});
    else return bad("unknown action " + verb);
  }
  return Out(std::move(script));
}

Result<std::unique_ptr<ScriptedInput>> ScriptedInput::Load(const std::string& path) {
  auto text = Files::ReadAllText(path);
  if (!text) return Result<std::unique_ptr<ScriptedInput>>::Fail(text.error());
  return Parse(*text);
}

int Input::touchCount() { return static_cast<int>(touches().size()); }

Touch Input::GetTouch(int index) {
  const auto& all = touches();
  // An index out of range gives a default Touch, whose phase is Began, so callers should stay
  // below touchCount.
  if (index < 0 || index >= static_cast<int>(all.size())) return {};
  return all[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() {
  InputState* s = State();
  return s ? s->touches : kNoTouches;
}

glm::vec2 Input::pointerPosition() {
  InputState* s = State();
  if (!s) return glm::vec2(0.0f);
  // With no finger down, the pointer rests at its last known place instead of jumping to the
  // origin.
  return s->touches.empty() ? s->lastPointer : s->touches.front().position;
}

bool Input::PointerWentDown() {
  InputState* s = State();
  // Only the front touch counts: a second finger pressed while the first is held is no pointer
  // press, nor is its becoming the front touch later.
  return s && !s->touches.empty() && s->touches.front().phase == TouchPhase::Began;
}

bool Input::PointerWentUp() {
  InputState* s = State();
  if (!s || s->touches.empty()) return false;
  const TouchPhase p = s->touches.front().phase;
  // A canceled touch counts as released too, so code waiting for the end of a press is not left
  // hanging.
  return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

bool Input::pointerHeld() {
  InputState* s = State();
  if (!s || s->touches.empty()) return false;
  const TouchPhase p = s->touches.front().phase;
  return p == TouchPhase::Began || p == TouchPhase::Moved || p == TouchPhase::Stationary;
}

bool Input::GetKeyDown(Key key) {
  InputState* s = State();
  const int k = static_cast<int>(key);
  // Tells of the press only; there is no key-up event, so holding a key cannot be read here.
  return s && k >= 0 && k < kKeyCount && s->keys[k];
}

const std::string& Input::inputString() {
  static const std::string kNone;
  InputState* s = State();
  return s ? s->typed : kNone;
}

bool Input::IsPointerOverUI(int fingerId) {
  InputState* s = State();
  return s && s->overUi && s->overUi(fingerId);
}

void Input::SetPointerOverUIHook(OverUiHook hook) {
  if (InputState* s = State()) s->overUi = std::move(hook);
}

void Input::SetSource(std::unique_ptr<InputSource> source) {
  // Replacing the source destroys the old one with whatever it had not delivered; queued and
  // carried events remain.
  if (InputState* s = State()) s->source = std::move(source);
}

void Input::Queue(const InputEvent& event) {
  // Stored until the next Input phase, where it is applied ahead of the source's events. Without a
  // World it is dropped.
  if (InputState* s = State()) s->queued.push_back(event);
}

}  // namespace platform
