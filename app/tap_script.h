#pragma once
// TapScript: scripted input for a player run. Lines with a leading frame
// number are the platform's scripted input ("<frame> tap <x> <y>", "<frame>
// key escape", ...), queued for that frame. The other lines are steps run in
// order, each after the previous one is done:
//   press <words>        a tap at the visible part of the shown control whose label
//                        holds the words; fails naming what covers it
//   wait screen <name>   until the screen has that name (see AppDriver)
//   wait text <words>    until a shown story text or dialog holds the words
//   wait frames <n>      n frames
//   shot <name>          a picture of this frame in the shots folder
//   tap <x> <y>          a tap now (bottom-left pixels)
//   key escape|space|enter
//   quit                 ends the run as closing the window does
// A step that is not done within `timeoutFrames` frames and `timeoutSeconds`
// of real time fails the run, naming its line: unpaced runs step frames faster
// than a server or a loaded machine answers, so frames alone would fail a
// step that only waits for an answer.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace kestrova::player {

class AppRoot;
class AppDriver;

class TapScript {
 public:
  struct Step {
    enum class Kind { Press, WaitScreen, WaitText, WaitFrames, Tap, Key, Shot, Quit } kind;
    std::string argument;
    float x = 0, y = 0;
    int line = 0;
    int frames = 0;
  };

  static platform::Result<std::unique_ptr<TapScript>> Parse(const std::string& text);
  static platform::Result<std::unique_ptr<TapScript>> Load(const std::string& path);

  // Installs the frame-numbered input as the input source.
  void Attach(AppRoot& root, AppDriver& driver);
  void BeforeFrame();
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  bool finished() const { return next_ >= steps_.size(); }
  // Every step done and the frame-numbered input past.
  bool allDone() const;
  const std::vector<Step>& steps() const { return steps_; }

  int timeoutFrames = 30 * 60;
  double timeoutSeconds = 30;

 private:
  bool Run(const Step& step);

  std::string framed_;  // the frame-numbered lines, for the platform's parser
  int64_t lastFramed_ = 0;  // the frame of the last of them
  std::vector<Step> steps_;
  size_t next_ = 0;
  int waited_ = 0;
  std::chrono::steady_clock::time_point stepStart_{};  // when the step was first tried
  AppRoot* root_ = nullptr;
  AppDriver* driver_ = nullptr;
  std::string error_;
  std::string pressMiss_;  // why the last press found no button to tap
};

}  // namespace kestrova::player
