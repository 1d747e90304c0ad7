/*
 * Runs short story expressions through the syntax checker in two tables, one of accepted forms and
 * one of refused ones. An accepted row is also run by the variable store and its result compared,
 * which holds checker and store to the same reading. A refused row has to give the column and
 * reason of its fault. CheckStatement takes assignments, CheckCondition takes truth tests, and
 * both return an empty optional when the text passes.
 */
#include "engine/story_syntax.h"

#include <gtest/gtest.h>

#include "engine/variable_store.h"

namespace kestrova::player {
namespace {

// What the checker passes, the store evaluates to what the author meant:
// the checker must not pass a form the store reads otherwise.
TEST(StorySyntax, AcceptedFormsEvaluateAsWritten) {
  struct Case {
    const char* text;
    bool condition;
    const char* expect;  // the condition's truth ("1"/"0"), or the value the statement sets x to
  } cases[] = {
      {"x = 5", false, "5"},
      {"x = love + 2 * 3", false, "9"},
      {"x = (love - 1) / 2", false, "1"},
      {"x = love % 2", false, "1"},
      {"x = -love", false, "-3"},
      {"x = \"Hi \" .. player .. \"!\"", false, "Hi Mia!"},
      {"x = player", false, "Mia"},
      {"x = unset", false, ""},
      {"x++", false, "8"},
      {"x--", false, "6"},
      {"love > 2", true, "1"},
      {"love >= 4", true, "0"},
      {"love < 4 && love <= 3", true, "1"},
      {"love = 3", true, "1"},
      {"love == 3", true, "1"},
      {"love != 3 || player == \"Mia\"", true, "1"},
      {"unset == 0", true, "1"},
      {"love + 1 == 4", true, "1"},
      {"(love > 5) || (love == 2)", true, "0"},
      {"(love > 2) && (love < 5)", true, "1"},
      {"love", true, "1"},
      {"player .. \"!\" == \"Mia!\"", true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VariableStore store;
    // x starts at 7 so that x++ gives 8 and x-- gives 6, and so that the empty result of "x =
    // unset" shows the old value is gone. The store is new for each row, because statements write
    // to it.
    store.variables = {{"love", "3"}, {"player", "Mia"}, {"x", "7"}};
    if (c.condition) {
      EXPECT_FALSE(StorySyntax::CheckCondition(c.text).has_value());
      // The expected side becomes a std::string so that the texts are compared, not two pointers.
      EXPECT_EQ(store.Compare(c.text) ? "1" : "0", std::string(c.expect));
    } else {
      EXPECT_FALSE(StorySyntax::CheckStatement(c.text).has_value());
      EXPECT_TRUE(store.Execute(c.text));
      EXPECT_EQ(store.variables["x"], c.expect);
    }
  }
}

// Slips the store would turn into an empty value, a 0 or a false without a
// word: each is named with the column where it goes wrong.
TEST(StorySyntax, SlipsAreToldWithTheirColumn) {
  struct Case {
    const char* text;
    bool condition;
    // Counted from 1. Input that ends too early is reported one past its end: "love >" has 6
    // characters and faults at column 7. An unclosed parenthesis or quote is reported where it
    // opens instead, as in "warmth = (2 + 3" at column 10.
    size_t column;
    const char* reason;
  } cases[] = {
      {"warmth = = 2", false, 10, "expected a value, found '='"},
      {"", false, 1, "the expression is empty"},
      {"= 2", false, 1, "expected the name of the variable to set"},
      {"warmth 2", false, 8, "expected '=', '++' or '--' after the name, found '2'"},
      {"warmth = 2 +", false, 13, "a value is missing at the end"},
      {"warmth = 1.5", false, 10, "whole numbers"},
      {"warmth = (2 + 3", false, 10, "'(' is not closed"},
      {"warmth = \"hi", false, 10, "the quoted text is not closed"},
      {"warmth = \"a\" + 1", false, 14, "joined with '..'"},
      {"café = 1", false, 4, "'é' has no meaning here"},
      {"love > 2 &", true, 10, "a single '&'"},
      {"love == 2 == 3", true, 11, "unexpected '=='"},
      {"love >", true, 7, "a value is missing at the end"},
      {"\"yes\"", true, 1, "quoted text is compared with == or !="},
      {"(love + 1) == \"4\" && (x == \"a\")", true, 25, "expected ')', found '=='"},
      {"(love > 2) || love == 3", true, 15, "in its own parentheses"},
      {"(a .. b) == 1", true, 4, "'..' cannot join"},
      {"love ≥ 2", true, 6, "'≥' has no meaning here"},
      {"", true, 1, "the condition is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto fault = c.condition ? StorySyntax::CheckCondition(c.text) : StorySyntax::CheckStatement(c.text);
    // An assertion, because the lines below dereference the optional.
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->column, c.column) << fault->reason;
    EXPECT_NE(fault->reason.find(c.reason), std::string::npos) << fault->reason;
  }
  EXPECT_EQ(StorySyntax::Describe("expression", "warmth = = 2", *StorySyntax::CheckStatement("warmth = = 2")),
            "expression \"warmth = = 2\" does not parse at column 10: expected a value, found '='");
}

// The parentheses are balanced, so depth is the only ground for refusal. The checker must return a
// fault instead of recursing until the stack runs out.
TEST(StorySyntax, DeepNestingIsRefusedNotOverflowed) {
  const std::string deep = "x = " + std::string(100000, '(') + "1" + std::string(100000, ')');
  auto fault = StorySyntax::CheckStatement(deep);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->reason, "nested too deeply");
}

}  // namespace
}  // namespace kestrova::player
