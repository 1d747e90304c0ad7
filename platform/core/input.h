#pragma once
// Input: pointers, touches and keys of the current frame.
//
//   Touch, TouchPhase          {fingerId, position, phase, pressTime}
//   Input::touchCount/GetTouch/touches   this frame's touches in platform order
//   Input::pointerPosition     primary pointer (the mouse, or the first touch), pixels from bottom left
//   Input::PointerWentDown/PointerWentUp/pointerHeld
//   Input::GetKeyDown(Key)     Escape (the device back key), Space, Enter and the editing
//                              keys went down this frame
//   Input::inputString()       text typed this frame (UTF-8), for text fields
//   Input::IsPointerOverUI()   answered by the UI hook; false without one
//   InputEvent, InputSource    what sources produce; the World's Input phase applies them
//   ScriptedInput              a queue of events by frame (headless runs, tests)
//
// Sources feed the same per-frame state: install one with Input::SetSource.
// A press and a release of one finger arriving in the same frame are seen on
// two frames (Began, then Ended), so a quick tap is never lost.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/result.h"

namespace platform {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  TouchPhase phase = TouchPhase::Began;
  double pressTime = 0.0;  // Time::realTime() of the press
};

// Paste is the paste shortcut (Ctrl+V, or Cmd+V).
enum class Key { Escape, Space, Enter, Backspace, Delete, Left, Right, Home, End, Paste, FullScreen };
inline constexpr int kKeyCount = 11;

struct InputEvent {
  enum class Kind { Down, Move, Up, Cancel, KeyDown, Text };
  Kind kind = Kind::Down;
  int fingerId = 0;
  glm::vec2 position{0.0f};
  Key key = Key::Escape;
  std::string text = {};  // Text: what was typed, UTF-8
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that arrived since the last call (called once per frame).
  virtual void Poll(std::vector<InputEvent>& out) = 0;
};

// Events queued for given frames (Time::frameCount values).
class ScriptedInput : public InputSource {
 public:
  void Add(int64_t frame, InputEvent event) { queue_.emplace(frame, event); }
  // A press on `frame` and a release on the next frame.
  void AddTap(int64_t frame, glm::vec2 position, int fingerId = 0);
  void AddKey(int64_t frame, Key key);
  void AddText(int64_t frame, std::string text);
  // Lines "<frame> tap <x> <y>", "<frame> down|move|up <x> <y> [finger]",
  // "<frame> key escape|space|enter", or "<frame> <x> <y>" for a tap; '#' starts a comment.
  static Result<std::unique_ptr<ScriptedInput>> Parse(const std::string& text);
  static Result<std::unique_ptr<ScriptedInput>> Load(const std::string& path);

  void Poll(std::vector<InputEvent>& out) override;
  bool finished() const { return queue_.empty(); }
  int64_t lastFrame() const { return queue_.empty() ? 0 : queue_.rbegin()->first; }

 private:
  std::multimap<int64_t, InputEvent> queue_;
};

class Input {
 public:
  static int touchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();

  static glm::vec2 pointerPosition();
  static bool PointerWentDown();
  static bool PointerWentUp();
  static bool pointerHeld();

  static bool GetKeyDown(Key key);
  // Text typed this frame, in typing order; empty when none.
  static const std::string& inputString();

  // fingerId -1 = the primary pointer.
  static bool IsPointerOverUI(int fingerId = -1);
  using OverUiHook = std::function<bool(int fingerId)>;
  static void SetPointerOverUIHook(OverUiHook hook);

  // The source for the current World (replaces the previous one).
  static void SetSource(std::unique_ptr<InputSource> source);
  // Feeds events straight into the next frame (tests, the window layer).
  static void Queue(const InputEvent& event);
};

}  // namespace platform
