/*
 * Checks that a nested log capture keeps its messages from the outer one, and that Result and
 * Status carry either success or an error text.
 */
#include "platform/core/log.h"
#include "platform/core/result.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LogCapture, RecordsLevelsAndRestoresOuterCapture) {
  Log::SetConsoleEnabled(false);
  LogCapture outer;
  {
    LogCapture inner;
    Log::Warning("md5 mismatch on a.png");
    EXPECT_TRUE(inner.Contains(LogLevel::Warning, "md5 mismatch"));
    EXPECT_FALSE(inner.Contains(LogLevel::Error, "md5 mismatch"));
  }
  Log::Error("after");
  // One entry, not two: the warning went to the inner capture alone, and the outer one took over
  // again when that ended.
  EXPECT_EQ(outer.entries().size(), 1u);
  EXPECT_EQ(outer.Count("after"), 1u);
  Log::SetConsoleEnabled(true);
}

TEST(Result, CarriesValueOrError) {
  Result<int> good = 7;
  Result<int> bad = Result<int>::Fail("too short");
  EXPECT_TRUE(good.ok());
  EXPECT_EQ(*good, 7);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "too short");
  EXPECT_EQ(bad.value_or(3), 3);
  Status fine;
  EXPECT_TRUE(fine.ok());
  EXPECT_EQ(Status::Fail("x").error(), "x");
}

}  // namespace
}  // namespace platform
