// Track-runtime skeletons from outside, in the shapes that cost most per
// byte: the reader's peak heap stays within 8 times the file plus 100 MB, in
// bounded time; past the limits it says which limit, and a top-level member
// it does not know is skipped unread.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/core/world.h"
#include "skeletal/skeleton_spine.h"
#include "tests/support/peak_heap.h"

namespace kestrova::skeletal::spine {
namespace {

// Least size of each generated text, 16 MiB, so that memory per input byte outweighs fixed costs.
constexpr size_t kSize = 16u << 20;

// A file that cannot be opened gives an empty string, not an error, so callers check for that
// themselves.
std::string ReadNodeFixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/nodes/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Joins copies of unit with commas until the text reaches kSize. The unit must not be empty, or
// the loop would never end. "{}" adds 3 bytes after the first copy, which makes about 5.6 million
// bones.
std::string Repeated(const std::string& unit) {
  std::string out;
  out.reserve(kSize + 64);
  while (out.size() < kSize) {
    if (!out.empty()) out += ',';
    out += unit;
  }
  return out;
}

TEST(SpineDocumentBudget, CostlyShapesStayWithinTheBudgetAndSayWhy) {
  platform::World world;
  auto page = platform::Texture2D::Create(16, 16);
  page->name = "parts";
  auto atlas = Atlas::Create(ReadNodeFixture("hero.atlas"), {page}, nullptr);
  ASSERT_TRUE(atlas.ok()) << atlas.error();
  const std::string hero = ReadNodeFixture("hero.json");
  ASSERT_FALSE(hero.empty());
  struct Case {
    const char* name;
    std::string text;
    bool reads;
    const char* says;
  };
  // The brackets balance, so depth alone is at fault in the first case. The last case cuts the
  // hero's closing brace and adds the padding before a new one, making it a top-level member.
  Case cases[] = {
      {"deep nesting", std::string(kSize / 2, '[') + std::string(kSize / 2, ']'), false, "nested deeper than 64 levels"},
      {"many tiny bones", R"({"bones": [)" + Repeated("{}") + "]}", false, "MB (the limit for this file)"},
      {"a huge array deep inside", R"({"bones": [{"name": "a", "extra": [)" + Repeated("0") + "]}]}", false,
       "MB (the limit for this file)"},
      {"a real skeleton with a huge extra member",
       hero.substr(0, hero.rfind('}')) + R"(, "padding": [)" + Repeated("[0]") + "]}", true, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    testing::PeakHeap heap;
    auto read = ReadSkeletonJson(c.text, atlas.value(), 1.0f, "big");
    // Taken before the checks below, whose failure messages could allocate too.
    const uint64_t peak = heap.peakBytes();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(peak, testing::DocumentBudget(c.text.size())) << (peak >> 20) << " MB";
    EXPECT_LT(seconds, 60.0);
    if (c.reads) {
      EXPECT_TRUE(read.ok()) << read.error();
    } else {
      // Stops the test if the read succeeded, since there would be no error text to search.
      ASSERT_FALSE(read.ok());
      EXPECT_NE(read.error().find(c.says), std::string::npos) << read.error();
    }
  }
}

}  // namespace
}  // namespace kestrova::skeletal::spine
