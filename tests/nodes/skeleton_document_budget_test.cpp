// Skeleton documents from outside, in the shapes that cost most per byte: a
// reader's peak heap stays within 8 times the file plus 100 MB, in bounded
// time; what is past the limits is refused naming the file and the limit,
// and a top-level member the reader does not know is skipped unread.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "nodes/dragonbones_node.h"
#include "platform/core/log.h"
#include "skeletal/skeleton_dragonbones.h"
#include "tests/support/peak_heap.h"

namespace kestrova::player {
namespace {

namespace db = kestrova::skeletal::dragonbones;

constexpr size_t kSize = 16u << 20;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/skeletal/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `unit` repeated, comma-separated, to about kSize bytes.
std::string Repeated(const std::string& unit) {
  std::string out;
  out.reserve(kSize + 64);
  while (out.size() < kSize) {
    if (!out.empty()) out += ',';
    out += unit;
  }
  return out;
}

TEST(SkeletonDocumentBudget, CostlyShapesStayWithinTheBudgetAndSayWhy) {
  const std::string real = Fixture("frames_ske.json");
  ASSERT_FALSE(real.empty());
  struct Case {
    const char* name;
    std::string text;
    bool reads;
    const char* says;  // in the error, with the file's name
  };
  Case cases[] = {
      {"deep nesting", std::string(kSize / 2, '[') + std::string(kSize / 2, ']'), false, "nested deeper than 64 levels"},
      {"many tiny elements", R"({"version": "5.5", "armature": [{"name": "a", "bone": [)" + Repeated("{}") + "]}]}",
       false, "the tree would take more than"},
      {"many numbers deep inside", R"({"version": "5.5", "armature": [{"name": "a", "extra": [)" + Repeated("1") +
       "]}]}", false, "the tree would take more than"},
      {"a real skeleton with a huge extra member",
       real.substr(0, real.rfind('}')) + R"(, "padding": [)" + Repeated("[0]") + "]}", true, ""},
      {"one long text", R"({"version": "5.5", "armature": [], "name": ")" + std::string(kSize, 'n') + "\"}", true,
       ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    testing::PeakHeap heap;
    auto doc = ParseJsonDocument(c.text, "chars/big_ske.json");
    const uint64_t peak = heap.peakBytes();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(peak, testing::DocumentBudget(c.text.size())) << (peak >> 20) << " MB";
    EXPECT_LT(seconds, 60.0);
    if (c.reads) {
      ASSERT_NE(doc, nullptr);
      EXPECT_FALSE(doc->contains("padding")) << "an unknown member was kept";
    } else {
      EXPECT_EQ(doc, nullptr);
      EXPECT_TRUE(log.Contains(platform::LogLevel::Error, std::string("chars/big_ske.json: ") + c.says));
    }
  }
}

TEST(SkeletonDocumentBudget, ASkeletonWithAnUnknownMemberPlaysAsWithout) {
  const std::string real = Fixture("frames_ske.json");
  const std::string padded = real.substr(0, real.rfind('}')) + R"(, "extraData": {"a": [1, 2, 3]}})";
  for (const std::string* text : {&real, &padded}) {
    auto doc = ParseJsonDocument(*text, "frames_ske.json");
    ASSERT_NE(doc, nullptr);
    db::DragonBonesFactory factory;
    EXPECT_NE(factory.ParseDragonBonesData(*doc, "frames", 1.0f), nullptr);
  }
}

}  // namespace
}  // namespace kestrova::player
