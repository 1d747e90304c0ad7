/*
 * Holds the variable store to fixed tables for conditions, arithmetic, text values, statements and
 * tags, then to malformed, very deep and randomly generated input. A failed evaluation returns 0,
 * which is also a valid result, so the captured log is read as well. In the last test a seeded
 * generator writes an expression, a helper rewrites it as XPath and xmllint evaluates that in a
 * child process; the store must agree on whether it parses, on the double and on the truncated
 * integer.
 */
#include "engine/variable_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "platform/core/log.h"

extern char** environ;

namespace kestrova::player {
namespace {

// Without parentheses == compares texts, so 5 and 05 differ; parentheses turn the comparison into
// arithmetic. There (a > 3) && (a < 4) is 1 * 0 = 0 and the || form is 1 + 0 = 1. A bare value
// needs more than being nonzero: x / 0 ends as int32 min and counts as false.
TEST(VariableStore, ConditionsOverTheEdgeCases) {
  struct Case {
    const char* condition;
    bool expected;
  };
  VariableStore store;
  store.variables = {{"a", "5"}, {"zero", "0"}, {"one", "1"}, {"x", "5"}, {"name", "Mia"}};
  const Case cases[] = {
      {"", false},
      {"unset == 0", true},  // the empty text equals "0"
      {"a > 3 && a < 10", true},
      {"a == 5", true},
      {"a == 05", false},  // texts, not numbers
      {"(a == 5)", true},  // in parentheses: numeric
      {"zero == 1 || one == 1", true},
      {"zero == 1 && one == 1", false},
      {"x / 0", false},       // +infinity becomes int32 min
      {"unset / 0", false},   // NaN becomes 0
      {"name == \"Mia\"", true},
      {"name != \"Mia\"", false},
      {"a != 4", true},
      {"(a > 3) && (a < 4)", false},  // product of truth values
      {"(a > 3) || (a < 4)", true},   // sum of truth values
      {"a", true},
      {"zero", false},
  };
  for (const auto& c : cases) EXPECT_EQ(store.Compare(c.condition), c.expected) << c.condition;
}

TEST(VariableStore, RightHandOfAFalseAndIsNeverEvaluated) {
  VariableStore store;
  store.variables = {{"a", "0"}};
  platform::LogCapture capture;
  // A malformed right-hand side would log a warning if it were evaluated.
  EXPECT_FALSE(store.Compare("a == 1 && b == 1 + * 2"));
  // The false result proves nothing by itself, since it comes out false either way; the absent
  // warning is the evidence.
  EXPECT_FALSE(capture.Contains("cannot evaluate"));
}

// Values stay doubles until the end, then lose their fraction towards zero: 7 / 2 * 2 is 3.5 * 2 =
// 7, not 6, and -7 / 2 is -3. A finite result out of range is clamped, while either infinity
// becomes int32 min. 2abc + 1 gives 20 + 1, as if the unset abc were written as 0 right behind the
// 2.
TEST(VariableStore, IntegerArithmetic) {
  struct Case {
    const char* expression;
    int32_t expected;
  };
  VariableStore store;
  store.variables = {{"n", "7"}, {"flag", "true"}, {"half", "2.5"}};
  const Case cases[] = {
      {"7 / 2", 3},     {"-7 / 2", -3},    {"7 % -2", 1},        {"-7 % 2", -1},
      {"7 / 2 * 2", 7}, {"true + 1", 2},   {"false + 1", 1},     {"n * 2 + 1", 15},
      {"flag + 1", 1},  {"half + 1", 1},   {"2abc + 1", 21},     {"(1 < 2) + (2 < 1)", 1},
      {"1 / 0", std::numeric_limits<int32_t>::min()},            {"-1 / 0", std::numeric_limits<int32_t>::min()},
      {"0 / 0", 0},     {"3000000000 * 1", std::numeric_limits<int32_t>::max()},
      {"-3000000000 * 1", std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(store.EvalInt(c.expression), c.expected) << c.expression;
}

// Operators inside quotes are plain text, and a piece that is neither quoted, a whole number nor
// arithmetic is looked up as a name, giving the empty text if unset. && belongs to conditions:
// here 1 && 1 gives 0.
TEST(VariableStore, ValueExpressions) {
  struct Case {
    const char* expression;
    const char* expected;
  };
  VariableStore store;
  store.variables = {{"who", "Mia"}, {"n", "4"}};
  const Case cases[] = {
      {"\"a..b*c\"", "a..b*c"},
      {"\"left\"..\"right\"", "leftright"},
      {"who..\" and \"..n", "Mia and 4"},
      {"\"say \\\"hi\\\"\"", "say \"hi\""},
      {"\"", ""},
      {"42", "42"},
      {"4.2", ""},  // a variable named 4.2
      {"٣", "٣"},   // a Unicode digit
      {"n + 1", "5"},
      {"  who  ", "Mia"},
      {"a == b", ""},  // read as a name
      {"1 && 1", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(store.Eval(c.expression), c.expected) << c.expression;
}

// An unset counter starts from 0, so n-- gives -1. There is no compound assignment: x += 1 is
// split at the = and sets a variable named "x +". Without a name or an operator the statement is
// refused.
TEST(VariableStore, Statements) {
  struct Case {
    const char* statement;
    bool result;
    const char* name;
    const char* value;  // null: not written
  };
  const Case cases[] = {
      {"n++", true, "n", "1"},
      {"n--", true, "n", "-1"},
      {"  m ++ ", true, "m", "1"},
      {"flag = true", true, "flag", "1"},
      {"s = \"text\"", true, "s", "text"},
      {"x += 1", true, "x +", "1"},
      {"= 5", false, "", nullptr},
      {"", false, "", nullptr},
      {"++", false, "", nullptr},
      {"nothing", false, "nothing", nullptr},
      {"max = 2147483647", true, "max", "2147483647"},
  };
  for (const auto& c : cases) {
    VariableStore store;
    EXPECT_EQ(store.Execute(c.statement), c.result) << c.statement;
    if (c.value) {
      EXPECT_EQ(store.GetValue(c.name), c.value) << c.statement;
    } else {
      // A refused statement must not leave even an empty entry behind.
      EXPECT_TRUE(store.variables.empty()) << c.statement;
    }
  }
  VariableStore store;
  store.variables["max"] = "2147483647";
  EXPECT_TRUE(store.Execute("max++"));
  EXPECT_EQ(store.variables["max"], "-2147483648");  // wraps, no undefined overflow
}

// GetInt accepts spaces around the number but does not clamp: 2147483648, one above the int32
// maximum, reads as 0, whereas arithmetic limits 3000000000 * 1 to the maximum.
TEST(VariableStore, NamesAndTrueLiterals) {
  VariableStore store;
  store.variables = {{"empty", ""}, {"n", " -12 "}, {"big", "2147483648"}, {"True", "0"}};
  EXPECT_EQ(store.GetValue("empty"), "");
  EXPECT_EQ(store.GetValue("TRUE"), "1");
  EXPECT_EQ(store.GetValue("True"), "0");  // a variable wins over the literal
  EXPECT_EQ(store.GetValue("false"), "");
  EXPECT_EQ(store.GetInt("n"), -12);
  EXPECT_EQ(store.GetInt("big"), 0);  // out of range
  EXPECT_EQ(store.GetInt("true"), 1);
}

// An unset name is replaced by nothing. One unclosed tag keeps the whole text as it was, including
// a complete tag before it.
TEST(VariableStore, SubstitutesVariableTags) {
  const VariableStore::Map vars = {{"player", "Mia"}, {"pet", "Rex"}, {"empty", ""}};
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Hi <variable=player/>!", "Hi Mia!"},
      {"Hi <variable = player />!", "Hi Mia!"},
      {"Hi <variable player/>!", "Hi Mia!"},
      {"Hi <variable=unset/> there", "Hi  there"},
      {"Hi <variable=empty/>.", "Hi ."},
      {"Broken <variable=player", "Broken <variable=player"},
      {"<variable=player/> and <variable=pet", "<variable=player/> and <variable=pet"},
      {"<variable=player/> & <variable=pet/>", "Mia & Rex"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(VariableStore::Substitute(c.text, vars), c.expected) << c.text;
  // Inserted values are not scanned again.
  EXPECT_EQ(VariableStore::Substitute("<variable=a/>", {{"a", "<variable=b/>"}, {"b", "x"}}), "<variable=b/>");
}

TEST(VariableStore, MalformedArithmeticGivesZeroWithAWarning) {
  const char* cases[] = {"1 +", "(1 + 2", "1 ) (", "* 3", "1 2", "\"open", "a[1]", "$v", "1 | 2", "@x"};
  for (const char* text : cases) {
    // New for each text, so a warning from an earlier one cannot satisfy the check.
    platform::LogCapture capture;
    EXPECT_EQ(VariableStore::EvalNumber(text), 0) << text;
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "VariableStore: cannot evaluate")) << text;
  }
}

// A malformed expression from a story file is logged by its start, not whole.
TEST(VariableStore, MalformedExpressionIsLoggedCutShort) {
  platform::LogCapture capture;
  std::string deep(100000, '(');
  deep += "1";
  EXPECT_EQ(VariableStore::EvalNumber(deep), 0);
  ASSERT_EQ(capture.entries().size(), 1u);
  const std::string& line = capture.entries()[0].text;
  EXPECT_LT(line.size(), 500u);
  // 100000 parentheses and the digit make 100001 bytes; the log gives the full length although it
  // shows only the start.
  EXPECT_NE(line.find("\u2026 (100001 bytes)"), std::string::npos) << line.substr(0, 400);
  capture.Clear();
  EXPECT_EQ(VariableStore::EvalNumber("1 +"), 0);
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_NE(capture.entries()[0].text.find("\"1 +\""), std::string::npos) << "a short one whole";
}

// Parentheses and unary minus both nest, so each gets a run of 100000. A depth of 50 must still
// work; the exact limit between is left open.
TEST(VariableStore, NestingDepthIsBounded) {
  platform::LogCapture capture;
  std::string deep(100000, '(');
  deep += "1";
  deep += std::string(100000, ')');
  EXPECT_EQ(VariableStore::EvalNumber(deep), 0);
  EXPECT_TRUE(capture.Contains("nested too deeply"));
  std::string minus;
  for (int i = 0; i < 100000; ++i) minus += "-";
  EXPECT_EQ(VariableStore::EvalNumber(minus + "1"), 0);
  std::string fine = std::string(50, '(') + "2" + std::string(50, ')');
  EXPECT_EQ(VariableStore::EvalNumber(fine), 2);
  // Long concatenations do not recurse either.
  VariableStore store;
  std::string chain = "\"a\"";
  for (int i = 0; i < 20000; ++i) chain += "..\"a\"";
  EXPECT_EQ(store.Eval(chain).size(), 20001u);
}

// ---- the XPath oracle -------------------------------------------------------------

struct OracleAnswer {
  bool ok = false;
  std::string text;
};

// Passes the expression as an argument of its own, without a shell, so its quotes need no
// escaping. Trailing newlines and spaces are cut from the output so that it can be compared with
// words such as NaN.
OracleAnswer RunXmllint(const std::string& xpath, const std::string& documentPath) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string a0 = "xmllint", a1 = "--xpath", a3 = documentPath;
  std::string a2 = xpath;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "xmllint", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its copy of the write end, or read would never report the end of the
  // output.
  close(out[1]);
  OracleAnswer answer;
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) answer.text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  if (spawned != 0) return {};
  int status = 0;
  // Waiting comes after reading: a child blocked on a full pipe would not exit.
  waitpid(pid, &status, 0);
  answer.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  while (!answer.text.empty() && (answer.text.back() == '\n' || answer.text.back() == ' ')) answer.text.pop_back();
  return answer;
}

// The rewrite the evaluator makes before it hands the text to XPath.
std::string AsXPath(const std::string& text) {
  // Each character is rewritten without regard to quotes, so "-2" in quotes becomes " - 2". XPath
  // uses / for paths and has no %, hence div and mod, with spaces to keep them apart from their
  // operands: 7%2 becomes 7 mod 2.
  std::string spaced;
  for (char c : text) {
    if (c == '+' || c == '-' || c == '*') {
      spaced += ' ';
      spaced += c;
      spaced += ' ';
    } else if (c == '/') {
      spaced += " div ";
    } else if (c == '%') {
      spaced += " mod ";
    } else {
      spaced += c;
    }
  }
  return spaced;
}

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // At depth 0 only numbers and literals are left to pick, which ends the recursion. Of the ten
  // picks at greater depths, three join two subexpressions without parentheses, so precedence and
  // chains get tested.
  std::string Expression(int depth) {
    const int pick = depth <= 0 ? Pick(3) : Pick(10);
    switch (pick) {
      case 0: return Number();
      case 1: return Number();
      case 2: return Literal();
      case 3: return "(" + Expression(depth - 1) + ")";
      case 4: return "-" + Expression(depth - 1);
      // Zero divisors bring in infinity and NaN, and -0 turns the sign of the infinity.
      case 5: return Expression(depth - 1) + Op({"/", "%"}) + Pick({"0", "-0", "3", "-2", "0.5"});
      case 6: return "(" + Expression(depth - 1) + Op({"<", "<=", ">", ">=", "=", "!="}) + Expression(depth - 1) + ")";
      default: return Expression(depth - 1) + Op({"+", "-", "*", "/", "%", "<", ">=", "=", "!="}) + Expression(depth - 1);
    }
  }

  std::string Malformed() {
    std::string e = Expression(3);
    switch (Pick(5)) {
      case 0: return e + " +";
      case 1: return "(" + e;
      // The 2 matters: in XPath a second * after an operator is a node test, so the text would be
      // valid without it.
      case 2: return e + " * * 2";
      case 3: return e + " )";
      default: return e + " \"open";
    }
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string Pick(std::initializer_list<const char*> options) {
    return *(options.begin() + Pick(static_cast<int>(options.size())));
  }
  std::string Op(std::initializer_list<const char*> options) {
    const char* spaces[] = {"", " "};
    const std::string s = spaces[Pick(2)];
    return s + Pick(options) + s;
  }
  std::string Number() {
    // Exact binary fractions only, so printing the oracle's answer loses nothing.
    return Pick({"0", "1", "2", "3", "7", "10", "12", "255", "0.5", "2.25", ".5", "7.", "1000000", "3000000000"});
  }
  std::string Literal() { return Pick({"\"3\"", "\"abc\"", "\"\"", "\" 4 \"", "'1.5'", "\"-2\"", "'x'"}); }

  std::mt19937 rng_;
};

TEST(VariableStoreOracle, AgreesWithXmllintOnGeneratedExpressions) {
  if (system("command -v xmllint > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint (libxml2-utils) is missing";
  // Unique per process: several suites may run this test at once on one machine.
  const std::string document = testing::TempDir() + "/oracle_root_" + std::to_string(getpid()) + ".xml";
  std::ofstream(document) << "<r/>\n";
  platform::LogCapture quiet;
  platform::Log::SetConsoleEnabled(false);
  Generator generator(20260101);
  int compared = 0, malformed = 0;
  for (int i = 0; i < 320; ++i) {
    // Every eighth text is broken: 40 of 320, which leaves 280 to compare. The two counts at the
    // end check that neither kind has died out.
    const bool broken = i % 8 == 7;
    const std::string text = broken ? generator.Malformed() : generator.Expression(1 + i % 4);
    const OracleAnswer oracle = RunXmllint("string(number(" + AsXPath(text) + "))", document);
    double mine = 0;
    const bool parsed = VariableStore::EvalNumberDouble(text, mine);
    const int32_t truncated = VariableStore::EvalNumber(text);
    ASSERT_EQ(parsed, oracle.ok) << "\"" << text << "\" xmllint: " << oracle.text;
    if (!oracle.ok) {
      EXPECT_EQ(truncated, 0) << text;
      ++malformed;
      continue;
    }
    ++compared;
    double expected = 0;
    if (oracle.text == "NaN") expected = std::numeric_limits<double>::quiet_NaN();
    else if (oracle.text == "Infinity") expected = std::numeric_limits<double>::infinity();
    else if (oracle.text == "-Infinity") expected = -std::numeric_limits<double>::infinity();
    else expected = std::strtod(oracle.text.c_str(), nullptr);
    // NaN is unequal to itself, and the difference of two equal infinities is NaN, so both need a
    // branch of their own before the tolerance check.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(mine)) << text << " = " << mine;
    } else if (std::isinf(expected)) {
      EXPECT_EQ(mine, expected) << text;
    } else {
      EXPECT_NEAR(mine, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << text;
    }
    // The oracle prints 15 digits: a value a hair below an integer prints as
    // that integer, so the truncation is only compared away from such edges.
    if (!(std::fabs(mine - std::round(mine)) < 1e-9 && mine != std::round(mine))) {
      EXPECT_EQ(truncated, VariableStore::ToInt32(expected)) << text << " xmllint: " << oracle.text;
    }
  }
  platform::Log::SetConsoleEnabled(true);
  EXPECT_GT(compared, 200);
  EXPECT_GT(malformed, 20);
}

}  // namespace
}  // namespace kestrova::player
