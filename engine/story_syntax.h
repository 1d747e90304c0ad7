#pragma once
// Checks an Expression's statement and a condition against the forms the
// variable store evaluates as written (variable_store.h), so a slip is told
// with its column instead of evaluating to an empty value or to false.
//
//   statement := name "=" value | name "++" | name "--"
//   value     := term (".." term)*              joined as text
//   term      := "quoted text" | sum
//   sum       := product (("+" | "-") product)*
//   product   := unary (("*" | "/" | "%") unary)*
//   unary     := "-" unary | whole number | name | "(" sum ")"
//   condition := test ("||" test)*  with "&&" binding tighter
//   test      := value ("==" | "!=") value | sum [("<" | "<=" | ">" | ">=" | "=") sum]
// A condition that holds "(" and no quoted text is evaluated as one sum in
// which || adds and && multiplies: its parentheses may group tests, and a
// comparison joined by || or && there must stand in its own parentheses.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::player {

class StorySyntax {
 public:
  struct Fault {
    size_t column = 1;  // from 1, in characters of the checked text
    std::string reason;
  };

  static std::optional<Fault> CheckStatement(std::string_view statement);
  static std::optional<Fault> CheckCondition(std::string_view condition);

  // What a Condition without one of its targets does, for the checks and the engine's log.
  static constexpr const char* kNoElse = "elseID is missing: a false condition has nowhere to go";
  static constexpr const char* kNoNext = "nextID is missing: a true condition has nowhere to go";

  // `expression "TEXT" does not parse at column N: REASON` (`what` is "expression" or "condition").
  static std::string Describe(const char* what, std::string_view text, const Fault& fault);
};

}  // namespace kestrova::player
