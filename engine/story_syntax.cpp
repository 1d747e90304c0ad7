/*
 * Checks the text of a statement or a condition against the story grammar and evaluates nothing.
 * Lex first cuts the whole text into tokens, then a Checker walks them by recursive descent, each
 * method consuming its part of the grammar from the shared position p_. The first problem ends the
 * check: Lex returns it as a Stop, the Checker throws one. Check turns the byte offset of either
 * into a character column, so callers get a Fault or nothing.
 */
#include "engine/story_syntax.h"

#include <vector>

#include <fmt/format.h>

namespace kestrova::player {
namespace {

enum class T {
  End, Number, Name, Text, LParen, RParen, Plus, Minus, Star, Slash, Percent, Concat,
  Eq, Neq, Assign, Lt, Le, Gt, Ge, Or, And, Inc, Dec,
};

// The text is a view into the checked string, which must outlive the tokens.
struct Token {
  T kind;
  size_t at;  // byte offset
  std::string_view text;
};

struct Stop {
  size_t at;
  std::string reason;
};

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Tokens of the text, or the first thing no token starts with.
std::optional<Stop> Lex(std::string_view s, std::vector<Token>& out) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    const size_t start = i;
    auto put = [&](T kind, size_t length) {
      out.push_back({kind, start, s.substr(start, length)});
      i += length;
    };
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (IsDigit(c)) {
      while (i < s.size() && IsDigit(s[i])) ++i;
      // Stops at 1.5 but not at 1..2, where the points are a join between two numbers.
      if (i + 1 < s.size() && s[i] == '.' && IsDigit(s[i + 1])) {
        return Stop{start, "variables hold whole numbers: a number has no point"};
      }
      if (i < s.size() && IsNameStart(s[i])) return Stop{i, "a name cannot start with a digit"};
      out.push_back({T::Number, start, s.substr(start, i - start)});
      continue;
    }
    if (IsNameStart(c)) {
      while (i < s.size() && (IsNameStart(s[i]) || IsDigit(s[i]))) ++i;
      out.push_back({T::Name, start, s.substr(start, i - start)});
      continue;
    }
    if (c == '"') {
      // A quote right after a backslash does not close the text, so "a\"b" is one token; its text
      // keeps both outer quotes.
      size_t j = i + 1;
      while (j < s.size() && !(s[j] == '"' && s[j - 1] != '\\')) ++j;
      if (j >= s.size()) return Stop{start, "the quoted text is not closed"};
      put(T::Text, j + 1 - i);
      continue;
    }
    switch (c) {
      case '(': put(T::LParen, 1); continue;
      case ')': put(T::RParen, 1); continue;
      case '*': put(T::Star, 1); continue;
      case '/': put(T::Slash, 1); continue;
      case '%': put(T::Percent, 1); continue;
      case '+': put(next == '+' ? T::Inc : T::Plus, next == '+' ? 2 : 1); continue;
      case '-': put(next == '-' ? T::Dec : T::Minus, next == '-' ? 2 : 1); continue;
      case '.':
        if (next == '.') {
          put(T::Concat, 2);
          continue;
        }
        break;
      case '=': put(next == '=' ? T::Eq : T::Assign, next == '=' ? 2 : 1); continue;
      case '!':
        if (next == '=') {
          put(T::Neq, 2);
          continue;
        }
        break;
      case '<': put(next == '=' ? T::Le : T::Lt, next == '=' ? 2 : 1); continue;
      case '>': put(next == '=' ? T::Ge : T::Gt, next == '=' ? 2 : 1); continue;
      case '|':
        if (next == '|') {
          put(T::Or, 2);
          continue;
        }
        return Stop{start, "a single '|': write || for or"};
      case '&':
        if (next == '&') {
          put(T::And, 2);
          continue;
        }
        return Stop{start, "a single '&': write && for and"};
      case '\'':
        return Stop{start, "quote texts with \", not '"};
      default:
        break;
    }
    // The whole character, when it takes more than one byte.
    size_t length = 1;
    while (start + length < s.size() && (static_cast<unsigned char>(s[start + length]) & 0xC0) == 0x80) ++length;
    return Stop{start, fmt::format("'{}' has no meaning here", std::string(s.substr(start, length)))};
  }
  // End closes the list, so the Checker can look at the current token without a bounds check: it
  // never steps past End.
  out.push_back({T::End, s.size(), {}});
  return std::nullopt;
}

// Good for one check: p_ only moves forward and is not reset after a Stop.
class Checker {
 public:
  explicit Checker(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  void Statement() {
    if (Peek() == T::End) throw Stop{0, "the expression is empty"};
    if (Peek() != T::Name) throw Stop{Here(), "expected the name of the variable to set"};
    ++p_;
    if (Peek() == T::Inc || Peek() == T::Dec) {
      ++p_;
    } else if (Peek() == T::Assign) {
      ++p_;
      Value();
    } else {
      throw Stop{Here(), fmt::format("expected '=', '++' or '--' after the name, found {}", Shown())};
    }
    if (Peek() != T::End) throw Stop{Here(), fmt::format("unexpected {}", Shown())};
  }

  // `grouped`: the condition is one sum (it holds "(" and no quoted text).
  void Condition(bool grouped) {
    if (Peek() == T::End) throw Stop{0, "the condition is empty"};
    grouped_ = grouped;
    Or();
    if (Peek() == T::RParen) throw Stop{Here(), "')' without its '('"};
    if (Peek() != T::End) throw Stop{Here(), fmt::format("unexpected {}", Shown())};
  }

 private:
  T Peek() const { return t_[p_].kind; }
  size_t Here() const { return t_[p_].at; }
  std::string Shown() const {
    return Peek() == T::End ? std::string("the end") : fmt::format("'{}'", std::string(t_[p_].text));
  }
  static bool IsCompare(T k) { return k == T::Lt || k == T::Le || k == T::Gt || k == T::Ge || k == T::Assign; }

  // Returns whether the value is a plain sum (no quoted text, no "..").
  bool Value() {
    bool plain = true;
    while (true) {
      if (Peek() == T::Text) {
        ++p_;
        plain = false;
        // After quoted text a value can only be joined, compared for equality, combined with
        // another test or end, so "a" + 1 stops at the '+'.
        if (Peek() != T::Concat && Peek() != T::End && Peek() != T::Eq && Peek() != T::Neq && Peek() != T::And &&
            Peek() != T::Or) {
          throw Stop{Here(), "quoted text is joined with '..', not with arithmetic"};
        }
      } else {
        Sum();
      }
      if (Peek() != T::Concat) return plain;
      if (grouped_) throw Stop{Here(), "'..' cannot join texts in a condition with parentheses"};
      ++p_;
      plain = false;
    }
  }

  void Sum() {
    Product();
    while (Peek() == T::Plus || Peek() == T::Minus) {
      ++p_;
      Product();
    }
  }

  void Product() {
    Unary();
    while (Peek() == T::Star || Peek() == T::Slash || Peek() == T::Percent) {
      ++p_;
      Unary();
    }
  }

  void Unary() {
    // Counts nested minus signs and parentheses along one path, not in total: the 201st level
    // stops the check before recursion can use up the stack. A throw skips the decrement, which
    // does not matter as the check ends with it.
    if (++depth_ > kMaxDepth) throw Stop{Here(), "nested too deeply"};
    UnaryBody();
    --depth_;
  }

  void UnaryBody() {
    if (Peek() == T::Minus) {
      ++p_;
      Unary();
      return;
    }
    switch (Peek()) {
      case T::Number:
      case T::Name:
        ++p_;
        return;
      case T::LParen: {
        const size_t open = Here();
        ++p_;
        // In a grouped condition parentheses may hold whole tests, so the walk restarts at ||;
        // elsewhere they hold a sum.
        if (grouped_) Or();
        else Sum();
        if (Peek() != T::RParen) throw Stop{Peek() == T::End ? open : Here(), Peek() == T::End ? "'(' is not closed" : fmt::format("expected ')', found {}", Shown())};
        ++p_;
        return;
      }
      case T::Text:
        throw Stop{Here(), grouped_ ? "quoted text cannot stand inside parentheses" : "quoted text is joined with '..', not with arithmetic"};
      case T::End:
        throw Stop{Here(), "a value is missing at the end"};
      default:
        throw Stop{Here(), fmt::format("expected a value, found {}", Shown())};
    }
  }

  void Or() {
    Joined(T::Or);
  }

  // Tests joined by `op` (|| of &&-groups, && of tests).
  void Joined(T op) {
    std::vector<std::pair<size_t, bool>> parts;  // start, holds a bare comparison
    while (true) {
      const size_t start = Here();
      bool compares = false;
      if (op == T::Or) {
        Joined(T::And);
        // Joined returns nothing, so the inner call leaves its answer in lastCompares_, to be read
        // before another call overwrites it.
        compares = lastCompares_;
      } else {
        compares = Test();
      }
      parts.emplace_back(start, compares);
      if (Peek() != op) break;
      ++p_;
    }
    // Set after the loop, because tests inside parentheses have written it meanwhile. A single
    // bare comparison is passed up to the || level; a joined group counts as no comparison.
    lastCompares_ = parts.size() == 1 && parts[0].second;
    // The variable store evaluates || as + and && as *, which bind tighter than ==. So (a) && b ==
    // 2 would compare a * b with 2; it stops here at b, while (a) && (b == 2) passes.
    if (grouped_ && parts.size() > 1) {
      for (const auto& [start, compares] : parts) {
        if (compares) {
          throw Stop{start, "in a condition with parentheses, put each comparison joined by || or && in its own parentheses"};
        }
      }
    }
  }

  // Whether the test compares at its top level.
  bool Test() {
    const size_t start = Here();
    const bool plain = Value();
    if (Peek() == T::Eq || Peek() == T::Neq) {
      ++p_;
      if (grouped_) Sum();
      else Value();
      return true;
    }
    if (!plain) throw Stop{start, "quoted text is compared with == or !="};
    if (IsCompare(Peek())) {
      // One comparison per test: in a < b < c the second '<' is left for the caller, which rejects
      // it.
      ++p_;
      Sum();
      return true;
    }
    // A bare sum is a test too; the variable store takes it as true when it is above zero.
    return false;
  }

  std::vector<Token> t_;
  size_t p_ = 0;
  bool grouped_ = false;
  bool lastCompares_ = false;
  int depth_ = 0;
  static constexpr int kMaxDepth = 200;
};

// Counts the bytes before the offset that are not UTF-8 continuation bytes. In "é" + 1 the '+' has
// five bytes before it but four characters, so its column is 5.
size_t ColumnOf(std::string_view text, size_t at) {
  size_t column = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

template <typename Run>
std::optional<StorySyntax::Fault> Check(std::string_view text, Run run) {
  std::vector<Token> tokens;
  // The whole text is lexed first, so a character without meaning near the end is reported before
  // a grammar slip near the start.
  if (auto stop = Lex(text, tokens)) return StorySyntax::Fault{ColumnOf(text, stop->at), stop->reason};
  try {
    Checker checker(std::move(tokens));
    run(checker);
  } catch (const Stop& stop) {
    return StorySyntax::Fault{ColumnOf(text, stop.at), stop.reason};
  }
  return std::nullopt;
}

}  // namespace

std::optional<StorySyntax::Fault> StorySyntax::CheckStatement(std::string_view statement) {
  return Check(statement, [](Checker& c) { c.Statement(); });
}

std::optional<StorySyntax::Fault> StorySyntax::CheckCondition(std::string_view condition) {
  // The same test VariableStore::Compare makes on the text before handing it to MathCompare; the
  // two must agree, or the check would follow other rules than the evaluation. (a == 1) is
  // grouped, "(x)" == a is not.
  const bool grouped = condition.find('(') != std::string_view::npos && condition.find('"') == std::string_view::npos;
  return Check(condition, [grouped](Checker& c) { c.Condition(grouped); });
}

std::string StorySyntax::Describe(const char* what, std::string_view text, const Fault& fault) {
  return fmt::format("{} \"{}\" does not parse at column {}: {}", what, std::string(text), fault.column, fault.reason);
}

}  // namespace kestrova::player
