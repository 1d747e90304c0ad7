// The minigame registry: names in registration order, first registration
// kept, starting by name with the exit wrapper, points replayed at start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "shop/minigames.h"

namespace kestrova::player {
namespace {

// Stands in for a real minigame and checks the static Minigames registry through the calls it
// receives. The registry calls into the fake, which logs each call in order and stores the
// callbacks handed to StartGame. It never runs them itself: a test invokes roundEnd or exit to
// play the game's part. Since the registry is shared by the whole process, the fixture resets it
// around each test.
class RecordingGame : public IMinigame {
 public:
  explicit RecordingGame(std::string name) : name_(std::move(name)) {}
  std::string Name() override { return name_; }
  void StartGame(ResultRequest request, Action onRoundEnd, Action onExit) override {
    calls.push_back("start");
    resultRequest = std::move(request);
    roundEnd = std::move(onRoundEnd);
    exit = std::move(onExit);
  }
  // Records the request without running the stored exit callback, which is how a game that ignores
  // the request behaves.
  void ExitGame() override { calls.push_back("exit"); }
  void SetAvailable(bool available) override { calls.push_back(available ? "available" : "unavailable"); }
  void SetPoints(int points) override { calls.push_back("points " + std::to_string(points)); }

  std::vector<std::string> calls;
  ResultRequest resultRequest;
  Action roundEnd, exit;

 private:
  std::string name_;
};

class MinigamesTest : public ::testing::Test {
 protected:
  MinigamesTest() { Minigames::Reset(); }
  ~MinigamesTest() override { Minigames::Reset(); }
};

TEST_F(MinigamesTest, DuplicateNameIsLoggedOnceAndTheFirstGameKept) {
  RecordingGame first("slot"), second("slot"), other("cards");
  platform::LogCapture capture;
  Minigames::Register(&first);
  Minigames::Register(&second);
  Minigames::Register(&other);
  // The refused duplicate leaves no gap and does not stop "cards" from registering after it.
  EXPECT_EQ(Minigames::GetNames(), (std::vector<std::string>{"slot", "cards"}));
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "Error: minigame slot is already registered at Minigames"));

  Minigames::StartGame("slot", nullptr, nullptr, [] {});
  EXPECT_EQ(first.calls.front(), "start");
  EXPECT_TRUE(second.calls.empty());
}

TEST_F(MinigamesTest, UnknownOrEmptyNamesStartNothing) {
  RecordingGame game("slot");
  Minigames::Register(&game);
  int exits = 0;
  // Names must match whole and by case: "Slot" and "slots" both miss "slot".
  for (const char* name : {"", "Slot", "slots"}) {
    Minigames::StartGame(name, nullptr, nullptr, [&] { ++exits; });
    EXPECT_FALSE(Minigames::IsPlaying()) << name;
  }
  EXPECT_TRUE(game.calls.empty());
  // A start that finds no game must not report an exit either.
  EXPECT_EQ(exits, 0);
}

TEST_F(MinigamesTest, StartReplaysTheLastPointsAndTheWrapperClearsTheCurrentGame) {
  RecordingGame game("slot");
  Minigames::SetPoints(5);  // before registration: nobody told, value kept
  Minigames::Register(&game);
  Minigames::SetPoints(42);
  std::vector<std::string> heard;
  Minigames::StartGame("slot", nullptr, [&] { heard.push_back("round"); }, [&] {
    // Asking IsPlaying inside the callback shows the order: plain "exit" means the wrapper cleared
    // the current game before it told the caller.
    heard.push_back(Minigames::IsPlaying() ? "exit while playing" : "exit");
  });
  // The first "points 42" comes from SetPoints reaching the idle registered game, the second is
  // the replay after "start". The early 5 appears nowhere, so registering replays nothing.
  EXPECT_EQ(game.calls, (std::vector<std::string>{"points 42", "start", "points 42"}));
  EXPECT_TRUE(Minigames::IsPlaying());
  RegisteredMinigames asSeenByThePlaySession;
  EXPECT_TRUE(asSeenByThePlaySession.IsPlaying());
  game.roundEnd();
  game.exit();  // the game closed itself
  EXPECT_EQ(heard, (std::vector<std::string>{"round", "exit"}));
  EXPECT_FALSE(Minigames::IsPlaying());
}

TEST_F(MinigamesTest, ExitAsksTheGameAndForgetsItEvenWhenTheGameIgnoresIt) {
  RecordingGame game("slot");
  Minigames::Register(&game);
  Minigames::ExitGame();  // nothing current: nothing asked
  EXPECT_TRUE(game.calls.empty());

  int exits = 0;
  Minigames::StartGame("slot", nullptr, nullptr, [&] { ++exits; });
  Minigames::ExitGame();
  EXPECT_EQ(game.calls.back(), "exit");
  // The registry forgets the game at once, without waiting for its exit callback.
  EXPECT_FALSE(Minigames::IsPlaying());
  Minigames::ExitGame();
  EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "exit"), 1);
  // The game closes later through its own button: the caller still hears it.
  game.exit();
  // Exactly one: ExitGame did not call the caller itself, and the late callback still gets
  // through.
  EXPECT_EQ(exits, 1);
}

TEST_F(MinigamesTest, AvailabilityReachesRegisteredGamesOnlyAndIsNotReplayed) {
  // Unlike points, this value is not kept for later: neither game sees "available" when it
  // registers or afterwards.
  Minigames::SetAvailable(true);
  RecordingGame a("a"), b("b");
  Minigames::Register(&a);
  EXPECT_TRUE(a.calls.empty());
  Minigames::Register(&b);
  Minigames::SetAvailable(false);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"unavailable"}));
  EXPECT_EQ(b.calls, (std::vector<std::string>{"unavailable"}));
}

}  // namespace
}  // namespace kestrova::player
