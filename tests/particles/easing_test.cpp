#include "particles/easing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace kestrova::player::particles {
namespace {

// Distance in representable floats between a and b.
int64_t UlpDistance(float a, float b) {
  auto key = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? int64_t{INT32_MIN} - i : int64_t{i};
  };
  return std::llabs(key(a) - key(b));
}

float Ulp(float x) {
  x = std::fabs(x);
  return std::nextafter(x, INFINITY) - x;
}

TEST(Easing, ParseAcceptsOnlyTheExactNames) {
  int count = 0;
  const Easing::Named* table = Easing::Table(&count);
  ASSERT_EQ(count, 31);
  std::set<EaseFunction> distinct;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(Easing::Parse(table[i].name), table[i].function) << table[i].name;
    distinct.insert(table[i].function);
  }
  EXPECT_EQ(distinct.size(), 31u);
  EXPECT_EQ(Easing::Parse("easeOutBack"), &Easing::EaseOutBack);
  for (const char* near : {"EaseOutBack", "easeoutback", " easeOutBack", "easeOutBack ", "", "bogus"})
    EXPECT_EQ(Easing::Parse(near), &Easing::Linear) << '"' << near << '"';
}

TEST(Easing, EveryCurveRunsFromBToBPlusCAndHoldsStillWithoutChange) {
  int count = 0;
  const Easing::Named* table = Easing::Table(&count);
  for (int i = 0; i < count; ++i) {
    const auto f = table[i].function;
    SCOPED_TRACE(std::string(table[i].name));
    EXPECT_NEAR(f(0, 2, 5, 1.5f), 2, 1e-5);
    EXPECT_NEAR(f(1.5f, 2, 5, 1.5f), 7, 1e-5);
    for (float t : {0.0f, 0.3f, 0.77f, 1.5f}) EXPECT_EQ(f(t, 4, 0, 1.5f), 4) << t;
  }
  // Exactly b at the start, and at least |c| 2^-10 away from it just after.
  EXPECT_EQ(Easing::EaseInExpo(0, 3, 2, 1), 3);
  EXPECT_GE(Easing::EaseInExpo(1e-6f, 3, 2, 1) - 3, 2.0f / 1024 * 0.999f);
  EXPECT_EQ(Easing::EaseOutExpo(1, 3, 2, 1), 5);
  EXPECT_EQ(Easing::EaseInOutElastic(2, 3, 2, 2), 5);
  // The overshooting curves leave [b, b + c] on the way.
  EXPECT_LT(Easing::EaseInBack(0.2f, 0, 1, 1), 0);
  EXPECT_GT(Easing::EaseOutBack(0.8f, 0, 1, 1), 1);
  EXPECT_GT(Easing::EaseOutElastic(0.1f, 0, 1, 1), 1);
}

// Compares every curve with a float32 model written apart from this code.
TEST(Easing, MatchesTheIndependentFloat32Model) {
  const std::string script = std::string(KESTROVA_SOURCE_DIR) + "/tests/particles/easing_oracle.py";
  FILE* pipe = popen(("/usr/bin/python3 " + script).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string csv;
  char buffer[1 << 16];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) csv.append(buffer, got);
  ASSERT_EQ(pclose(pipe), 0) << "the oracle script failed";

  std::map<std::string, int64_t> worst;
  std::istringstream lines(csv);
  std::string line;
  int samples = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, ts, bs, cs, ds, rs;
    std::getline(fields, name, ',');
    std::getline(fields, ts, ',');
    std::getline(fields, bs, ',');
    std::getline(fields, cs, ',');
    std::getline(fields, ds, ',');
    std::getline(fields, rs, ',');
    const float t = std::strtof(ts.c_str(), nullptr), b = std::strtof(bs.c_str(), nullptr);
    const float c = std::strtof(cs.c_str(), nullptr), d = std::strtof(ds.c_str(), nullptr);
    const float expected = std::strtof(rs.c_str(), nullptr);
    const float actual = Easing::Parse(name)(t, b, c, d);
    ++samples;
    if (std::isnan(expected) || std::isnan(actual)) {
      EXPECT_TRUE(std::isnan(expected) && std::isnan(actual)) << line << " got " << actual;
      continue;
    }
    // 2 ulp of the curve's scale: where the result cancels towards 0 (b + c
    // near 0, c - c cos near 0) a last-bit difference in cos or 2^x is 1 ulp
    // of c, not of the tiny result.
    const float scale = std::max({std::fabs(expected), std::fabs(b), std::fabs(c)});
    const float allowed = 2 * Ulp(scale);
    EXPECT_LE(std::fabs(actual - expected), allowed) << line << " got " << actual;
    worst[name] = std::max(worst[name], UlpDistance(actual, expected));
  }
  EXPECT_GT(samples, 20000);
  EXPECT_EQ(worst.size(), 31u);
  if (std::getenv("EASING_REPORT"))
    for (const auto& [n, u] : worst) std::printf("%s %lld\n", n.c_str(), static_cast<long long>(u));
}

}  // namespace
}  // namespace kestrova::player::particles
