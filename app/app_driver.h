#pragma once
// AppDriver: watches the running app after every frame and tells what the
// reader sees, one transcript line per event:
//   SCREEN <name>                       loading, language list, main menu, seasons, shop, settings, story
//   DIALOG <kind>|<text>|...|[<button>] a dialog came on top, with its texts and buttons
//   TEXT / CHOICE / POPUP               story lines, as the text reader prints them
//   CHAPTER_END, EPISODE_END            the story reached a chapter's or an episode's end
//   SHOT <file>                         a picture was written
//   CHECK <screen>: <widget>: <problem> the screen check found a fault (see screen_check.h)
// With a shots folder it writes a PNG per screen change and per finished text.
// With autoplay it also plays by itself: the first language, the first season,
// taps (through the platform's input, at what it would press) through texts,
// the first option of a choice (the last with lastOptionFirst), the first
// button of a dialog; after `autoplay` chapter ends (an episode's end counts)
// it is done (status 0). An option that leaves its choice up (a purchase that
// failed) has the next one tried; with every option of the choice tried, or
// the same prompt a third time, it stops with status 3.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SceneObject;
}

namespace kestrova::player {

class AppRoot;

class AppDriver {
 public:
  struct Options {
    std::function<void(const std::string& line)> transcript;  // empty: none
    std::string shotsDir;                                      // empty: no pictures
    int autoplay = 0;                                          // chapters to play; 0 = only watch
    bool checkScreens = false;                                 // a screen check at every shown state
    bool lastOptionFirst = false;                              // premium options tend to come last
  };
  static constexpr int kStalled = 3;

  AppDriver(AppRoot& root, Options options);

  // After every frame.
  void AfterFrame();
  bool done() const { return exitCode_.has_value(); }
  int exitCode() const { return exitCode_.value_or(0); }
  int chaptersEnded() const { return chaptersEnded_; }
  // The screen's name as the transcript gives it.
  std::string ScreenName() const;
  // Writes the current frame as a PNG into the shots folder; false when it cannot.
  bool Shot(const std::string& what);
  // With checkScreens: checks the screen as it stands, one CHECK line per problem.
  void Check(const std::string& what);
  int problems() const { return problems_; }

 private:
  void Emit(const std::string& line);
  std::string DialogLine() const;
  bool Play();
  platform::SceneObject* NextWidget();
  bool TapOn(platform::SceneObject* widget);

  AppRoot& root_;
  Options options_;
  std::string screen_;
  std::string shownScreen_;  // the last screen that was not blank
  std::string dialog_;
  std::string pendingDialog_;
  std::string actedOn_;  // the dialog last pressed, while it stays up
  int sameSince_ = 0;
  static constexpr int kRepress = 45;  // frames a pressed dialog may stay up before it counts again
  std::map<std::string, int> promptsSeen_;
  bool textReady_ = false;
  bool chapterEndShown_ = false;
  bool storyEnded_ = false;
  bool chapterEndShot_ = false;  // the chapter-end dialog opened this frame
  int chaptersEnded_ = 0;
  int shots_ = 0;
  const void* pickNext_ = nullptr;  // the option this step taps
  size_t pickIndex_ = 0;
  std::string blockedBy_;  // why the last tap could not be aimed
  int blocked_ = 0;        // frames in a row it could not
  static constexpr int kBlocked = 150;
  // Options (by place) of the choice on show taken so far; cleared once no
  // choice is up, since a refused purchase re-prices (rebuilds) the options.
  std::vector<size_t> tried_;
  int listUpFrames_ = 0;  // since the last of them, the choice still up
  static constexpr int kRetryOption = 60;
  bool stalledOnChoice_ = false;
  int settle_ = 0;  // frames to let a newly shown thing lay out before acting on it
  std::optional<int> exitCode_;
  int problems_ = 0;
  const void* choiceShot_ = nullptr;  // the choice list last pictured
  int choiceSettle_ = 0;
};

}  // namespace kestrova::player
