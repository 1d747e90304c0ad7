#pragma once
// The story's flat set of named text variables, with the condition, value
// expression and assignment evaluator the story commands use. Every failure has
// a defined value: unknown names read as "" or 0, malformed arithmetic as 0
// (with a warning), unrecognised statements change nothing.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kestrova::player {

class VariableStore {
 public:
  using Map = std::map<std::string, std::string>;

  Map variables;  // name -> value, ordinal names

  bool Compare(std::string_view condition) const;     // a condition: ||, &&, ==, != and arithmetic
  std::string Eval(std::string_view expression) const;  // a value: literals, "..", arithmetic, names
  int32_t EvalInt(std::string_view expression) const;   // names replaced by their ints, then EvalNumber
  bool Execute(std::string_view statement);             // name = value, name++, name--
  std::string GetValue(std::string_view name) const;
  int32_t GetInt(std::string_view name) const;

  // The numeric subset of XPath 1.0 over `number(text)`, after "/" -> div and
  // "%" -> mod, truncated to int32 (NaN 0, +inf and below int32 min give
  // int32 min, above int32 max gives int32 max). Malformed text gives 0.
  static int32_t EvalNumber(std::string_view text);

  // The XPath value before truncation; false (and a warning) for malformed text.
  static bool EvalNumberDouble(std::string_view text, double& result);
  static int32_t ToInt32(double value);

  static bool IsTrueLiteral(std::string_view name) {
    return name == "true" || name == "True" || name == "TRUE";
  }
  static bool IsEquals(std::string_view a, std::string_view b) {
    return a == b || (a.empty() && b == "0") || (b.empty() && a == "0");
  }

  // Replaces the "<variable name/>" tags of a text by the values in `variables`.
  static std::string Substitute(const std::string& text, const Map& variables);

 private:
  bool MathCompare(std::string_view text) const;
};

}  // namespace kestrova::player
