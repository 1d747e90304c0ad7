/*
 * Checks that default construction alone gives commands, chapters and command states a
 * random-style GUID each.
 */
#include "engine/command.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace kestrova::player {
namespace {

TEST(Command, FreshRecordsGetDistinctGuidIds) {
  // The fixed 4 marks a version 4 GUID; [89ab] is its variant digit.
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  Command a, b;
  Chapter chapter;
  Chapter::CommandState state;
  std::set<std::string> ids;
  for (const auto* id : {&a.id, &b.id, &chapter.id, &state.id}) {
    ASSERT_TRUE(id->has_value());
    EXPECT_TRUE(std::regex_match(id->str(), guid)) << **id;
    ids.insert(id->str());
  }
  EXPECT_EQ(ids.size(), 4u);
}

}  // namespace
}  // namespace kestrova::player
