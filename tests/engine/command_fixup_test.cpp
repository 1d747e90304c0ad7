/*
 * Feeds small command lists to CommandFixup::Expand and checks the lists that come back. The Make
 * helpers build records with a chosen id and start time, and Describe flattens a result into one
 * string, so a single comparison covers order, times and links. A Content record expands into a
 * Text, moved to the start of its stretch, and a WaitInput left in its old place. Further tests
 * cover records that replace themselves through LegacyFix, and null entries.
 */
#include "engine/command_fixup.h"

#include <gtest/gtest.h>

#include "engine/general_commands.h"
#include "engine/ui_commands.h"

namespace kestrova::player {
namespace {

using commands::Content;
using commands::ui::Text;
using commands::ui::WaitInput;

CommandPtr MakeContent(std::string id, float t, std::string text) {
  auto c = std::make_shared<Content>();
  c->id = std::move(id);
  c->startTime = t;
  c->speaker = "Mia";
  c->text = std::move(text);
  return c;
}
CommandPtr MakePlain(std::string id, float t) {
  auto c = std::make_shared<Command>();
  c->id = std::move(id);
  c->startTime = t;
  return c;
}
CommandPtr MakeWaitInput(std::string id, float t) {
  auto c = std::make_shared<WaitInput>();
  c->id = std::move(id);
  c->startTime = t;
  return c;
}

// "T(text@time)", "W(id@time->next)", or the id of any other command.
std::string Describe(const std::vector<CommandPtr>& list) {
  std::string out;
  for (const auto& c : list) {
    if (!out.empty()) out += " ";
    if (auto* t = dynamic_cast<Text*>(c.get())) {
      // Times print as ten times their value, cut to an integer: 0.5 gives 5.
      out += "T(" + t->text.value_or("") + "@" + std::to_string(static_cast<int>(t->startTime * 10)) + ")";
    } else if (auto* w = dynamic_cast<WaitInput*>(c.get())) {
      out += "W(" + w->id.value_or("") + "@" + std::to_string(static_cast<int>(w->startTime * 10)) + "->" +
             w->nextID.value_or("null") + ")";
    } else {
      // Reads the id through the pointer, so a list with a null entry can't be described.
      out += c->id.value_or("null");
    }
  }
  return out;
}

TEST(CommandFixup, ExpandsLegacyTextAtTheStartOfItsStretch) {
  struct Case {
    const char* name;
    std::vector<CommandPtr> commands;
    std::optional<std::string> nextState;
    const char* expected;
  };
  // A stretch begins after the last command that waits for input. In the second case w ends one,
  // so the text lands behind w with scene's time, 0.2, while the wait keeps c's id and its 0.4.
  // The wait links to the next command's id, else to the next state, else to nothing.
  const Case cases[] = {
      {"first command", {MakeContent("c", 0.5f, "hi"), MakePlain("x", 0.7f)}, "s2", "T(hi@5) W(c@5->x) x"},
      {"after a wait and a scene command",
       {MakeWaitInput("w", 0.1f), MakePlain("scene", 0.2f), MakeContent("c", 0.4f, "hi"), MakePlain("x", 0.9f)},
       "s2", "W(w@1->null) T(hi@2) scene W(c@4->x) x"},
      {"two in a row", {MakeContent("c1", 0.1f, "a"), MakeContent("c2", 0.2f, "b")}, std::nullopt,
       "T(a@1) W(c1@1->c2) T(b@2) W(c2@2->null)"},
      {"last of a state", {MakePlain("x", 0.3f), MakeContent("c", 0.6f, "end")}, "s2", "T(end@3) x W(c@6->s2)"},
      {"last of the last state", {MakeContent("c", 0.6f, "end")}, std::nullopt, "T(end@6) W(c@6->null)"},
  };
  for (const auto& c : cases) {
    const auto copy = c.commands;
    const auto expanded = CommandFixup::Expand(c.commands, c.nextState);
    EXPECT_EQ(Describe(expanded), c.expected) << c.name;
    EXPECT_EQ(Describe(c.commands), Describe(copy)) << c.name << ": the input list is unchanged";
  }
}

TEST(CommandFixup, ListWithoutLegacyRecordsComesBackEqual) {
  const std::vector<CommandPtr> commands = {MakePlain("a", 0), MakeWaitInput("w", 0.1f), MakePlain("b", 0.2f)};
  const auto expanded = CommandFixup::Expand(commands, "next");
  EXPECT_EQ(expanded, commands);  // the same records in the same order
  // A separate vector, even when nothing was expanded.
  EXPECT_NE(expanded.data(), commands.data());
}

TEST(CommandFixup, TextsGetFreshIdsAndTyping) {
  const auto expanded = CommandFixup::Expand({MakeContent("c", 0, "a"), MakeContent("d", 0, "b")}, std::nullopt);
  auto* first = dynamic_cast<Text*>(expanded[0].get());
  // Each Content yields a text and a wait, so the second text sits at index 2.
  auto* second = dynamic_cast<Text*>(expanded[2].get());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->id, second->id);
  // 32 hex digits and four hyphens.
  EXPECT_EQ(first->id->size(), 36u);
  EXPECT_FALSE(first->disableTyping);
  EXPECT_EQ(first->speaker, "Mia");
}

// An old-form record that upgrades itself in place, once.
struct OldRecord : Command, LegacyCommand {
  int version = 1;
  int fixes = 0;
  // Set to the record itself, so LegacyFix can hand back an owning pointer to it.
  CommandPtr self;
  CommandPtr LegacyFix() override {
    if (version == 1) {
      version = 2;
      ++fixes;
    }
    return self;
  }
};

TEST(CommandFixup, LegacyRecordsUpgradeInPlaceOnlyOnce) {
  auto old = std::make_shared<OldRecord>();
  old->self = old;
  const std::vector<CommandPtr> commands = {old};
  CommandFixup::Expand(commands, std::nullopt);
  CommandFixup::Expand(commands, std::nullopt);
  EXPECT_EQ(old->version, 2);
  EXPECT_EQ(old->fixes, 1);
  // The record owns itself through this pointer; without the reset it would never be freed.
  old->self.reset();
}

TEST(CommandFixup, LegacyFixReturningABlockingCommandStartsAStretch) {
  struct OldWait : Command, LegacyCommand {
    CommandPtr replacement = std::make_shared<WaitInput>();
    CommandPtr LegacyFix() override { return replacement; }
  };
  auto old = std::make_shared<OldWait>();
  old->id = "old";
  // The replacement blocks, so the text goes behind old and takes c's own 0.5; otherwise it would
  // lead the list with a's 0.1.
  const auto expanded = CommandFixup::Expand({MakePlain("a", 0.1f), old, MakeContent("c", 0.5f, "x")}, std::nullopt);
  EXPECT_EQ(Describe(expanded), "a old T(x@5) W(c@5->null)");  // the list keeps the old record
}

TEST(CommandFixup, NullInputAndNullEntries) {
  EXPECT_TRUE(CommandFixup::Expand({}, std::nullopt).empty());
  const auto expanded = CommandFixup::Expand({nullptr, MakeContent("c", 0.5f, "x")}, std::nullopt);
  ASSERT_EQ(expanded.size(), 3u);
  EXPECT_EQ(expanded[1], nullptr);
  // Zero stands in for the time a null entry can't give, not c's 0.5.
  EXPECT_EQ(expanded[0]->startTime, 0.0f);  // the stretch starts at the null entry
}

}  // namespace
}  // namespace kestrova::player
