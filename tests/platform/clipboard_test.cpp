// Headless, the clipboard keeps its text in memory and records every copy.

#include <gtest/gtest.h>

#include "platform/core/clipboard.h"
#include "platform/reset.h"

namespace platform {
namespace {

TEST(ClipboardTest, HeadlessKeepsTheLastTextAndRecordsEachCopy) {
  ResetPlatformState();
  EXPECT_FALSE(Clipboard::HasText());
  EXPECT_EQ(Clipboard::GetText(), "");
  Clipboard::SetText("ABC-123");
  Clipboard::SetText("招待コード 42");
  EXPECT_TRUE(Clipboard::HasText());
  EXPECT_EQ(Clipboard::GetText(), "招待コード 42");
  EXPECT_EQ(Clipboard::history(), (std::vector<std::string>{"ABC-123", "招待コード 42"}));
  // Copying nothing is recorded too, and leaves nothing to paste.
  Clipboard::SetText("");
  EXPECT_FALSE(Clipboard::HasText());
  EXPECT_EQ(Clipboard::history().size(), 3u);
  ResetPlatformState();
  EXPECT_TRUE(Clipboard::history().empty());
  EXPECT_EQ(Clipboard::GetText(), "");
}

}  // namespace
}  // namespace platform
