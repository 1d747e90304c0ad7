// The modal stack: push, close, back and close-all orders against a recording
// request, the visibility refresh as a table of scripts, and the host pattern
// (close first, then call back, at most once).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {
namespace {

using Log = std::vector<std::string>;

// Records the stack's calls. Back either does nothing or runs onBack.
class RecordingRequest : public ModalRequest {
 public:
  RecordingRequest(std::string name, Log& log, std::function<void()> onBack = nullptr)
      : name_(std::move(name)), log_(log), onBack_(std::move(onBack)) {}
  void Show() override { log_.push_back(name_ + ".show"); }
  void Hide() override {
    log_.push_back(name_ + ".hide");
    if (throwOnHide) throw std::runtime_error("hide failed");
  }
  void Back() override {
    log_.push_back(name_ + ".back");
    auto onBack = onBack_;
    if (onBack) onBack();
  }
  bool throwOnHide = false;

 private:
  std::string name_;
  Log& log_;
  std::function<void()> onBack_;
};

class ModalStackTest : public ::testing::Test {
 protected:
  ModalStackTest() {
    root = platform::SceneObject::Create("DialogLayer");
    stack = root->AddComponent<ModalUI>();
    stack->SetLayoutRebuild([this] {
      log.push_back("rebuild");
      return platform::Status::Ok();
    });
  }

  std::shared_ptr<ModalEntry> Push(const std::string& name, std::function<void()> onBack = nullptr) {
    auto entry = stack->Push(std::make_unique<RecordingRequest>(name, log, std::move(onBack)));
    entries[name] = entry;
    return entry;
  }
  std::string VisibleNames() const {
    std::string out;
    for (const auto& [name, entry] : entries)
      if (entry->visible()) out += name;
    return out;
  }

  platform::World world;
  platform::SceneObject* root = nullptr;
  ModalUI* stack = nullptr;
  Log log;
  std::map<std::string, std::shared_ptr<ModalEntry>> entries;
};

// One script step: "+X" pushes X, "-X" closes X, "*" closes all, "<" backs the top.
struct VisibilityCase {
  const char* name;
  std::vector<std::string> script;
  Log expected;        // calls made by the last step
  bool rootActive;
  const char* visible;  // entries with visible set after the script
};

void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }

class Visibility : public ModalStackTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(Visibility, LastStepMakesExactlyTheseCalls) {
  const VisibilityCase& c = GetParam();
  for (size_t i = 0; i < c.script.size(); ++i) {
    if (i + 1 == c.script.size()) log.clear();
    const std::string& step = c.script[i];
    if (step[0] == '+') Push(step.substr(1));
    if (step[0] == '-') stack->CloseModal(entries.at(step.substr(1)));
    if (step[0] == '*') stack->CloseAll();
    if (step[0] == '<') (void)stack->BackTopmost();
  }
  EXPECT_EQ(log, c.expected);
  EXPECT_EQ(root->activeSelf(), c.rootActive);
  EXPECT_EQ(VisibleNames(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    ModalStack, Visibility,
    ::testing::Values(
        VisibilityCase{"first_push_shows", {"+A"}, {"A.show", "rebuild"}, true, "A"},
        VisibilityCase{"push_covers_the_shown", {"+A", "+B"}, {"A.hide", "B.show", "rebuild"}, true, "B"},
        VisibilityCase{"closing_top_reshows_below", {"+A", "+B", "-B"}, {"B.hide", "A.show", "rebuild"}, true, "A"},
        // The top is shown again in place, no layout rebuild (its dialog may be the closed one's too).
        VisibilityCase{"closing_below_keeps_top", {"+A", "+B", "-A"}, {"A.hide", "B.show"}, true, "B"},
        VisibilityCase{"closing_last_hides_layer", {"+A", "-A"}, {"A.hide"}, false, ""},
        VisibilityCase{"closing_twice_does_nothing", {"+A", "+B", "-B", "-B"}, {}, true, "A"},
        VisibilityCase{"close_all_top_first", {"+A", "+B", "+C", "*"}, {"C.hide", "B.hide", "A.hide", "rebuild"}, false, ""},
        VisibilityCase{"close_after_close_all_does_nothing", {"+A", "+B", "*", "-A"}, {}, false, ""},
        VisibilityCase{"back_without_dismiss_keeps_dialog", {"+A", "+B", "<"}, {"B.back"}, true, "B"}));

TEST_F(ModalStackTest, CloseAllOnEmptyStackLeavesTheRootAlone) {
  root->SetActive(true);
  stack->CloseAll();
  EXPECT_TRUE(root->activeSelf());
  EXPECT_TRUE(log.empty());
}

TEST_F(ModalStackTest, BackTopmostReportsWhetherTheTopLeft) {
  EXPECT_FALSE(stack->BackTopmost());
  EXPECT_TRUE(log.empty());

  Push("A");
  Push("B", [this] { stack->CloseModal(entries.at("B")); });
  EXPECT_TRUE(stack->BackTopmost());
  EXPECT_FALSE(stack->BackTopmost());  // A does nothing on back
  EXPECT_TRUE(stack->HasModals());

  // A back step that replaces its entry with a new one also counts as leaving.
  Push("C", [this] {
    stack->CloseModal(entries.at("C"));
    Push("D");
  });
  EXPECT_TRUE(stack->BackTopmost());
  EXPECT_EQ(stack->entries().back(), entries.at("D"));
}

TEST_F(ModalStackTest, FailingHideOfCoveredEntryStillShowsTheNewOne) {
  auto first = std::make_unique<RecordingRequest>("A", log);
  first->throwOnHide = true;
  stack->Push(std::move(first));
  log.clear();
  Push("B");
  EXPECT_EQ(log, (Log{"A.hide", "B.show", "rebuild"}));
  EXPECT_TRUE(entries.at("B")->visible());
}

TEST_F(ModalStackTest, FailedLayoutRebuildIsLoggedAndTheStackIsComplete) {
  platform::LogCapture capture;
  stack->SetLayoutRebuild([] { return platform::Status::Fail("layout group lost its rect"); });
  Push("A");
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "layout group lost its rect"));
  EXPECT_TRUE(entries.at("A")->visible());
}

TEST_F(ModalStackTest, NullRequestIsRefused) {
  platform::LogCapture capture;
  EXPECT_EQ(stack->Push(nullptr), nullptr);
  EXPECT_FALSE(stack->HasModals());
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "ModalUI"));
  stack->CloseModal(nullptr);
}

// The host pattern: the wrapper closes its entry, then calls the caller once.
TEST_F(ModalStackTest, ResultWrapperClosesFirstAndCallsOnce) {
  std::vector<std::string> heard;
  ModalUI::ResultWrapper<bool> wrapper(*stack, [&](bool result) {
    heard.push_back(std::string(result ? "yes" : "no") + (stack->HasModals() ? " open" : " closed"));
    Push("Next");  // a dialog opened from the callback stays on top
  });
  auto callback = wrapper.callback();
  auto entry = stack->Push(std::make_unique<RecordingRequest>("Q", log, [callback] { callback(false); }));
  wrapper.Bind(entry);

  EXPECT_TRUE(stack->BackTopmost());
  callback(true);  // a second report is ignored
  EXPECT_EQ(heard, (std::vector<std::string>{"no closed"}));
  ASSERT_EQ(stack->entries().size(), 1u);
  EXPECT_EQ(stack->entries().back(), entries.at("Next"));
}

}  // namespace
}  // namespace kestrova::player::ui
