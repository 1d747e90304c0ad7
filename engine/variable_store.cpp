/*
 * Keeps story variables as text and evaluates story expressions, conditions and statements over
 * them. Eval yields text: it joins parts at "..", and each part is a quoted literal, arithmetic, a
 * number or a variable name. For arithmetic, EvalInt puts integers in place of names,
 * EvalNumberDouble respells the operators for XPath, and Parser computes in doubles before ToInt32
 * brings the result back to 32 bits. Compare splits a condition into tests built on Eval or on
 * that arithmetic, and Execute stores results in the variables map that the lookups read. A failed
 * evaluation is logged and counts as 0.
 */
#include "engine/variable_store.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <variant>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/core/log.h"
#include "platform/core/unicode.h"

namespace kestrova::player {
namespace {

// ---- text helpers ----------------------------------------------------------

bool IsUnicodeWhite(UChar32 c) { return u_isUWhiteSpace(c); }

std::string_view TrimEndWhite(std::string_view s) {
  // Walk back code point by code point.
  int32_t end = static_cast<int32_t>(s.size());
  while (end > 0) {
    int32_t i = end;
    UChar32 c;
    U8_PREV(reinterpret_cast<const uint8_t*>(s.data()), 0, i, c);
    // c is negative for ill-formed UTF-8: trimming stops there and keeps the bytes.
    if (c < 0 || !IsUnicodeWhite(c)) break;
    end = i;
  }
  return s.substr(0, static_cast<size_t>(end));
}

std::string_view TrimStartWhite(std::string_view s) {
  int32_t i = 0;
  const auto length = static_cast<int32_t>(s.size());
  while (i < length) {
    int32_t next = i;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), next, length, c);
    if (c < 0 || !IsUnicodeWhite(c)) break;
    i = next;
  }
  return s.substr(static_cast<size_t>(i));
}

std::string_view TrimWhite(std::string_view s) { return TrimStartWhite(TrimEndWhite(s)); }

// Every code point a number character (Nd, Nl, No); true for the empty text.
bool AllNumberChars(std::string_view s) {
  int32_t i = 0;
  const auto length = static_cast<int32_t>(s.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, length, c);
    if (c < 0) return false;
    const auto type = u_charType(c);
    if (type != U_DECIMAL_DIGIT_NUMBER && type != U_LETTER_NUMBER && type != U_OTHER_NUMBER) return false;
  }
  return true;
}

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// A decimal int32 with optional surrounding white space and one leading sign.
bool ParseInt32(std::string_view s, int32_t& out) {
  auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t i = 0, n = s.size();
  while (i < n && white(s[i])) ++i;
  while (n > i && white(s[n - 1])) --n;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == n) return false;
  int64_t value = 0;
  for (; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
    // Checked at every digit, so the int64 cannot overflow however long the text is. 2147483648
    // passes here because it is the magnitude of the lowest int32; without a minus it is refused
    // below.
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// Goes once from left to right and does not search the inserted text again. `from` must not be
// empty: an empty one is found at every position without moving on, and the loop would not end.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    const size_t at = s.find(from, pos);
    if (at == std::string_view::npos) break;
    out.append(s.substr(pos, at - pos));
    out.append(to);
    pos = at + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

// ---- the XPath 1.0 numeric subset ---------------------------------------------

constexpr int kMaxNesting = 200;

struct SyntaxError {
  std::string reason;
};

using Value = std::variant<double, bool, std::string>;

double ToNumber(const std::string& s) {
  // XPath number(string): optional white space, optional minus, Number, white space.
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t i = 0, n = s.size();
  while (i < n && white(s[i])) ++i;
  while (n > i && white(s[n - 1])) --n;
  size_t start = i;
  if (i < n && s[i] == '-') ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Anything left over gives NaN: a leading '+', an exponent as in 1e3 or trailing letters. "5."
  // and ".5" are numbers, a lone point or minus is not.
  if (digits == 0 || i != n) return std::numeric_limits<double>::quiet_NaN();
  return std::strtod(std::string(s.substr(start, n - start)).c_str(), nullptr);
}

double ToNumber(const Value& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return ToNumber(std::get<std::string>(v));
}

// As in XPath, a text is true when it is not empty, so the text "0" is true while the number 0 is
// false.
bool ToBool(const Value& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d != 0.0 && !std::isnan(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  return !std::get<std::string>(v).empty();
}

enum class Tok {
  End, Number, Literal, LParen, RParen, Plus, Minus, Star, Div, Mod, And, Or,
  Eq, Neq, Lt, Le, Gt, Ge, Name, Other,
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  double number = 0;
};

// Computes the value while it parses, without building a tree. Each Parse method handles one level
// of precedence and calls the next tighter one for its operands, from `or` down to single values.
// The constructor lexes the whole source and can throw SyntaxError, so construction belongs inside
// the try block. One Parser serves one parse.
class Parser {
 public:
  explicit Parser(std::string_view src) : src_(src) { Lex(); }

  Value ParseAll() {
    Value v = ParseExpr();
    if (tokens_[pos_].kind != Tok::End) throw SyntaxError{fmt::format("unexpected '{}'", tokens_[pos_].text)};
    return v;
  }

 private:
  static bool IsOperatorToken(Tok k) {
    switch (k) {
      case Tok::Plus: case Tok::Minus: case Tok::Star: case Tok::Div: case Tok::Mod: case Tok::And:
      case Tok::Or: case Tok::Eq: case Tok::Neq: case Tok::Lt: case Tok::Le: case Tok::Gt: case Tok::Ge:
        return true;
      default:
        return false;
    }
  }
  // XPath's rule: after a token that can end an operand, '*' and the operator
  // names are operators; elsewhere they would start a location path.
  bool OperatorContext() const {
    // Looks at the last token pushed, so it must be asked before the current one is added. In 2 *
    // 3 the star follows a number and multiplies; at the start it becomes Other, which no parse
    // method accepts.
    if (tokens_.empty()) return false;
    const Tok k = tokens_.back().kind;
    return !(IsOperatorToken(k) || k == Tok::LParen || k == Tok::Other);
  }

  void Lex() {
    size_t i = 0;
    const size_t n = src_.size();
    auto push = [&](Tok k, std::string text) { tokens_.push_back(Token{k, std::move(text), 0}); };
    while (i < n) {
      const char c = src_[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') { ++i; continue; }
      if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < n && src_[i + 1] >= '0' && src_[i + 1] <= '9')) {
        const size_t start = i;
        while (i < n && src_[i] >= '0' && src_[i] <= '9') ++i;
        if (i < n && src_[i] == '.') {
          ++i;
          while (i < n && src_[i] >= '0' && src_[i] <= '9') ++i;
        }
        Token t{Tok::Number, std::string(src_.substr(start, i - start)), 0};
        t.number = std::strtod(t.text.c_str(), nullptr);
        tokens_.push_back(std::move(t));
        continue;
      }
      if (c == '"' || c == '\'') {
        const size_t close = src_.find(c, i + 1);
        if (close == std::string_view::npos) throw SyntaxError{"unfinished literal"};
        push(Tok::Literal, std::string(src_.substr(i + 1, close - i - 1)));
        i = close + 1;
        continue;
      }
      const char next = i + 1 < n ? src_[i + 1] : '\0';
      switch (c) {
        case '(': push(Tok::LParen, "("); ++i; continue;
        case ')': push(Tok::RParen, ")"); ++i; continue;
        case '+': push(Tok::Plus, "+"); ++i; continue;
        case '-': push(Tok::Minus, "-"); ++i; continue;
        case '=': push(Tok::Eq, "="); ++i; continue;
        case '*':
          push(OperatorContext() ? Tok::Star : Tok::Other, "*");
          ++i;
          continue;
        case '!':
          if (next == '=') { push(Tok::Neq, "!="); i += 2; continue; }
          break;
        case '<':
          if (next == '=') { push(Tok::Le, "<="); i += 2; } else { push(Tok::Lt, "<"); ++i; }
          continue;
        case '>':
          if (next == '=') { push(Tok::Ge, ">="); i += 2; } else { push(Tok::Gt, ">"); ++i; }
          continue;
        default:
          break;
      }
      if (IsIdentStart(c)) {
        // A word may hold '-' and '.', so a-1 would be read as one name. EvalNumberDouble
        // therefore puts spaces around each '-' first.
        const size_t start = i;
        while (i < n && (IsIdentChar(src_[i]) || src_[i] == '-' || src_[i] == '.')) ++i;
        std::string word(src_.substr(start, i - start));
        if (OperatorContext()) {
          if (word == "div") { push(Tok::Div, word); continue; }
          if (word == "mod") { push(Tok::Mod, word); continue; }
          if (word == "and") { push(Tok::And, word); continue; }
          if (word == "or") { push(Tok::Or, word); continue; }
        }
        push(Tok::Name, std::move(word));
        continue;
      }
      // Paths, predicates, unions, variables and anything else: not in the subset.
      push(Tok::Other, std::string(1, c));
      ++i;
    }
    // Gives Peek a token to read at the end; no parse method steps past it.
    push(Tok::End, "end");
  }

  Tok Peek() const { return tokens_[pos_].kind; }
  // Called for each parenthesised or outermost expression and each unary minus, the places where
  // parsing recurses, so a long run of '(' ends in SyntaxError instead of exhausting the stack.
  void Enter() {
    if (++depth_ > kMaxNesting) throw SyntaxError{"nested too deeply"};
  }

  Value ParseExpr() {
    Enter();
    Value left = ParseAnd();
    while (Peek() == Tok::Or) {
      ++pos_;
      // Both sides are worked out before they are combined. Writing the call inside `l || ...`
      // would skip it when l is true and leave the right side's tokens unread.
      const bool l = ToBool(left);
      const bool r = ToBool(ParseAnd());
      left = l || r;
    }
    --depth_;
    return left;
  }

  Value ParseAnd() {
    Value left = ParseEquality();
    while (Peek() == Tok::And) {
      ++pos_;
      const bool l = ToBool(left);
      const bool r = ToBool(ParseEquality());
      left = l && r;
    }
    return left;
  }

  // The kinds decide the comparison, in this order: with a bool both become bools, with a number
  // both become numbers, and two texts are compared as they are. So 1 = "1" is true, and as a
  // number NaN does not even equal itself.
  static bool Equal(const Value& a, const Value& b) {
    if (std::holds_alternative<bool>(a) || std::holds_alternative<bool>(b)) return ToBool(a) == ToBool(b);
    if (std::holds_alternative<double>(a) || std::holds_alternative<double>(b)) return ToNumber(a) == ToNumber(b);
    return std::get<std::string>(a) == std::get<std::string>(b);
  }

  Value ParseEquality() {
    Value left = ParseRelational();
    while (Peek() == Tok::Eq || Peek() == Tok::Neq) {
      const bool eq = Peek() == Tok::Eq;
      ++pos_;
      const Value right = ParseRelational();
      left = eq == Equal(left, right);
    }
    return left;
  }

  // Compares as numbers and from left to right: 3 > 2 > 1 becomes 1 > 1, which is false. With NaN
  // on either side each of these tests is false.
  Value ParseRelational() {
    Value left = ParseAdditive();
    while (Peek() == Tok::Lt || Peek() == Tok::Le || Peek() == Tok::Gt || Peek() == Tok::Ge) {
      const Tok op = Peek();
      ++pos_;
      const double a = ToNumber(left);
      const double b = ToNumber(ParseAdditive());
      switch (op) {
        case Tok::Lt: left = a < b; break;
        case Tok::Le: left = a <= b; break;
        case Tok::Gt: left = a > b; break;
        default: left = a >= b; break;
      }
    }
    return left;
  }

  Value ParseAdditive() {
    Value left = ParseMultiplicative();
    while (Peek() == Tok::Plus || Peek() == Tok::Minus) {
      const bool plus = Peek() == Tok::Plus;
      ++pos_;
      const double a = ToNumber(left);
      const double b = ToNumber(ParseMultiplicative());
      left = plus ? a + b : a - b;
    }
    return left;
  }

  Value ParseMultiplicative() {
    Value left = ParseUnary();
    while (Peek() == Tok::Star || Peek() == Tok::Div || Peek() == Tok::Mod) {
      const Tok op = Peek();
      ++pos_;
      const double a = ToNumber(left);
      const double b = ToNumber(ParseUnary());
      // Nothing is rounded between steps: 7 div 2 * 2 is 3.5 * 2 = 7. Division by zero gives an
      // infinity or NaN, which ToInt32 turns into an int. fmod keeps the sign of the left side, so
      // -7 mod 3 is -1.
      if (op == Tok::Star) left = a * b;
      else if (op == Tok::Div) left = a / b;
      else left = std::fmod(a, b);
    }
    return left;
  }

  // Calls itself, so signs may follow one another: 5 - -3 is 8. That form arises when EvalInt puts
  // in a negative value.
  Value ParseUnary() {
    if (Peek() == Tok::Minus) {
      Enter();
      ++pos_;
      const double v = -ToNumber(ParseUnary());
      --depth_;
      return v;
    }
    return ParsePrimary();
  }

  Value ParsePrimary() {
    const Token& t = tokens_[pos_];
    switch (t.kind) {
      case Tok::Number:
        ++pos_;
        return t.number;
      case Tok::Literal:
        ++pos_;
        return t.text;
      case Tok::LParen: {
        ++pos_;
        Value v = ParseExpr();
        if (Peek() != Tok::RParen) throw SyntaxError{"missing ')'"};
        ++pos_;
        return v;
      }
      case Tok::Name:
        // The only function the evaluator knows is the number() it wraps around.
        if (t.text == "number" && tokens_[pos_ + 1].kind == Tok::LParen) {
          pos_ += 2;
          if (Peek() == Tok::RParen) {
            ++pos_;
            return std::numeric_limits<double>::quiet_NaN();  // the context node <r/> is empty
          }
          const double v = ToNumber(ParseExpr());
          if (Peek() != Tok::RParen) throw SyntaxError{"number() takes one argument"};
          ++pos_;
          return v;
        }
        throw SyntaxError{fmt::format("unknown name '{}'", t.text)};
      case Tok::End:
        throw SyntaxError{"unexpected end"};
      default:
        throw SyntaxError{fmt::format("unexpected '{}'", t.text)};
    }
  }

  std::string_view src_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// ---- numbers -------------------------------------------------------------------

int32_t VariableStore::ToInt32(double value) {
  // The order matters: positive infinity would otherwise meet the upper clamp. As it stands 1/0
  // gives the lowest int32, 0/0 gives 0 and 3000000000 gives 2147483647.
  if (std::isnan(value)) return 0;
  if (value == std::numeric_limits<double>::infinity()) return std::numeric_limits<int32_t>::min();
  if (value < -2147483648.0) return std::numeric_limits<int32_t>::min();
  if (value > 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);  // truncates; in range here
}

// Returns true for whatever parses, NaN included; a syntax error returns false and sets result to
// 0. Example: 7/2 becomes number(7 div 2), which is 3.5.
bool VariableStore::EvalNumberDouble(std::string_view text, double& result) {
  std::string spaced;
  spaced.reserve(text.size() + 16);
  for (const char c : text) {
    if (c == '+' || c == '-' || c == '*') {
      spaced += ' ';
      spaced += c;
      spaced += ' ';
    } else {
      spaced += c;
    }
  }
  spaced = ReplaceAll(spaced, "/", " div ");
  spaced = ReplaceAll(spaced, "%", " mod ");
  // The wrapping turns a comparison into 1 or 0, and an empty text into number(), which is NaN.
  const std::string expression = "number(" + spaced + ")";
  try {
    Parser parser(expression);
    result = ToNumber(parser.ParseAll());
    return true;
  } catch (const SyntaxError& e) {
    // Story files are outside input: a long expression is logged by its start only.
    constexpr size_t kLoggedCodePoints = 300;
    std::string shown = platform::SubstringByCodePoints(text, 0, kLoggedCodePoints);
    if (shown.size() < text.size()) shown += fmt::format("\u2026 ({} bytes)", text.size());
    platform::Log::Warning(fmt::format("VariableStore: cannot evaluate \"{}\": {}", shown, e.reason));
    result = 0;
    return false;
  }
}

int32_t VariableStore::EvalNumber(std::string_view text) {
  double value = 0;
  if (!EvalNumberDouble(text, value)) return 0;
  return ToInt32(value);
}

// ---- names and values -------------------------------------------------------------

std::string VariableStore::GetValue(std::string_view name) const {
  if (!name.empty()) {
    // A stored variable comes first, even under a name IsTrueLiteral accepts; an unknown name
    // gives an empty text.
    if (auto it = variables.find(std::string(name)); it != variables.end()) return it->second;
  }
  if (IsTrueLiteral(name)) return "1";
  return {};
}

int32_t VariableStore::GetInt(std::string_view name) const {
  int32_t value = 0;
  // Stored text that is not a whole int32, such as 3.5 or a word, counts as 0, or as 1 under a
  // name IsTrueLiteral accepts.
  if (ParseInt32(GetValue(name), value)) return value;
  return IsTrueLiteral(name) ? 1 : 0;
}

// Replaces each name by its integer and evaluates what remains: with a = 5 and b = -3, a-b becomes
// 5--3 and gives 8. div and mod are names here too, so operators have to be written as symbols.
// The result drops any fraction.
int32_t VariableStore::EvalInt(std::string_view expression) const {
  std::string replaced;
  replaced.reserve(expression.size());
  for (size_t i = 0; i < expression.size();) {
    if (IsIdentStart(expression[i])) {
      size_t j = i + 1;
      while (j < expression.size() && IsIdentChar(expression[j])) ++j;
      replaced += std::to_string(GetInt(expression.substr(i, j - i)));
      i = j;
    } else {
      replaced += expression[i++];
    }
  }
  return EvalNumber(replaced);
}

std::string VariableStore::Eval(std::string_view expression) const {
  std::string result;
  std::string_view text = TrimWhite(expression);
  // Concatenation: split at the first ".." outside a quoted literal; the right
  // part may hold more, so this runs as a loop rather than recursing.
  while (true) {
    size_t split = std::string_view::npos;
    for (size_t at = text.find(".."); at != std::string_view::npos; at = text.find("..", at + 2)) {
      // An odd number of quotes before ".." means it lies inside a literal; escaped quotes are
      // removed first so they do not count. In "a..b" .. c the first ".." has one quote before it,
      // the second two, so the split is at the second.
      const std::string before = ReplaceAll(text.substr(0, at), "\\\"", "");
      size_t quotes = 0;
      for (const char c : before) quotes += c == '"';
      if (quotes % 2 == 0) {
        split = at;
        break;
      }
    }
    if (split == std::string_view::npos) break;
    result += Eval(text.substr(0, split));
    text = TrimWhite(text.substr(split + 2));
  }

  // Literals come before the arithmetic test, so "a+b" stays text.
  if (!text.empty() && text.front() == '"' && text.back() == '"') {
    // A lone quote is its own front and back; taking two off its length would wrap round.
    if (text.size() == 1) return result;
    return result + ReplaceAll(text.substr(1, text.size() - 2), "\\\"", "\"");
  }
  if (text.find_first_of("*+-/%|&()") != std::string_view::npos) return result + std::to_string(EvalInt(text));
  // Digits pass through unchanged, so 007 keeps its zeros; an empty text also ends here and adds
  // nothing.
  if (AllNumberChars(text)) return result + std::string(text);
  return result + GetValue(text);
}

// ---- conditions ---------------------------------------------------------------------

bool VariableStore::MathCompare(std::string_view text) const {
  // Turns logic into arithmetic. With a = 1 and b = 2, (a == 1) && (b == 3) becomes (1 = 1) * (2 =
  // 3), that is 1 * 0 = 0 and false; with || it is 1 + 0 = 1 and true. The comparisons need their
  // parentheses, since + and * bind tighter than =.
  std::string s = ReplaceAll(text, "||", "+");
  s = ReplaceAll(s, "&&", "*");
  s = ReplaceAll(s, "==", "=");
  // Zero, a negative value and a failed evaluation are false. The fraction is dropped first, so
  // (a/2) with a = 1 is 0 and false.
  return EvalInt(s) > 0;
}

bool VariableStore::Compare(std::string_view condition) const {
  std::string_view s = condition;
  while (true) {
    if (s.empty()) return false;
    // Tested before any split, because splitting at || or && could cut a parenthesised group in
    // two.
    if (s.find('(') != std::string_view::npos && s.find('"') == std::string_view::npos) return MathCompare(s);
    // || is split before &&, so && binds tighter: a || b && c tests a, then b && c. The loop goes
    // on with the right side, and the first true part ends it.
    if (const size_t o = s.find("||"); o != std::string_view::npos && o >= 1) {
      if (Compare(s.substr(0, o))) return true;
      s = s.substr(o + 2);
      continue;
    }
    if (const size_t a = s.find("&&"); a != std::string_view::npos && a >= 1) {
      if (!Compare(s.substr(0, a))) return false;
      s = s.substr(a + 2);
      continue;
    }
    const size_t b = s.find("==");
    const size_t c = s.find("!=");
    const bool hasB = b != std::string_view::npos && b >= 1;
    const bool hasC = c != std::string_view::npos && c >= 1;
    // No equality test left: <, >, a single '=' or a bare sum is decided by arithmetic.
    if (!hasB && !hasC) return MathCompare(s);
    // The operator that stands first decides, so a == "!=" is an equality test. Both operators are
    // two characters long, which is why the right side starts at at + 2.
    const bool equals = hasB && (c == std::string_view::npos || c > b);
    const size_t at = equals ? b : c;
    const std::string left = Eval(s.substr(0, at));
    const std::string right = Eval(s.substr(at + 2));
    return equals ? IsEquals(left, right) : !IsEquals(left, right);
  }
}

// ---- statements ---------------------------------------------------------------------

bool VariableStore::Execute(std::string_view statement) {
  if (statement.empty()) return false;
  if (const size_t eq = statement.find('='); eq != std::string_view::npos && eq >= 1) {
    const std::string_view name = TrimWhite(statement.substr(0, eq));
    if (name.empty()) return false;
    // The value is worked out before the store, so a = a + 1 with a at 4 reads 4 and stores 5. The
    // split is at the first '=', and later ones belong to the value.
    std::string value = Eval(statement.substr(eq + 1));
    variables[std::string(name)] = std::move(value);
    return true;
  }
  const std::string_view trimmed = TrimWhite(statement);
  const bool increment = trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "++";
  const bool decrement = trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "--";
  if (!increment && !decrement) return false;
  const std::string_view name = TrimEndWhite(trimmed.substr(0, trimmed.size() - 2));
  if (name.empty()) return false;
  // Wraps like the int32 arithmetic story files were written against.
  const auto value = static_cast<uint32_t>(GetInt(name)) + (increment ? 1u : static_cast<uint32_t>(-1));
  // GetInt reads an unset ordinary name as 0, so ++ creates it with 1. From 2147483647, ++ goes to
  // -2147483648.
  variables[std::string(name)] = std::to_string(static_cast<int32_t>(value));
  return true;
}

// ---- variable tags ------------------------------------------------------------------

std::string VariableStore::Substitute(const std::string& text, const Map& variables) {
  if (text.empty()) return text;
  static constexpr std::string_view kTag = "<variable";
  std::string out = text;
  // Works from the last tag back to the first, so edits do not shift the tags still to come, and a
  // tag inside an inserted value is not expanded.
  size_t p = out.rfind(kTag);
  while (p != std::string::npos) {
    const size_t close = out.find("/>", p);
    if (close == std::string::npos) break;
    std::string_view name(out);
    name = name.substr(p + kTag.size(), close - (p + kTag.size()));
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.front() == '=') name.remove_prefix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // A copy, because name views `out`, which the erase changes.
    const std::string key(name);
    // The tag goes in any case: an unknown or empty variable leaves nothing behind. With city =
    // Rome, a tag naming city becomes Rome.
    out.erase(p, close + 2 - p);
    if (auto it = variables.find(key); it != variables.end() && !it->second.empty()) out.insert(p, it->second);
    // The next match must end at or before p.
    p = p >= kTag.size() - 1 ? out.rfind(kTag, p - (kTag.size() - 1)) : std::string::npos;
  }
  return out;
}

}  // namespace kestrova::player
