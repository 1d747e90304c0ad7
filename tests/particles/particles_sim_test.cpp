// The particles_sim tool: one JSON line per frame, numbers only, reproducible.
#ifdef PARTICLES_SIM

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/gfx/image.h"

namespace {

// Runs the particles_sim executable as a child process and checks its printed output, its exit
// status and the PNG frames it writes. The tests hand their arguments to one helper, which adds
// the fountain bundle and atlas and returns the status with the captured text. Two tests judge
// that text, while the third loads the written images from a directory in the build tree and
// compares them across renderers.
struct SimRun {
  // The wait status from pclose, so 0 means a normal exit with code 0; a failed popen gives -1.
  int status;
  std::string out;
};

SimRun Sim(const std::string& args) {
  const std::string fixtures = std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/particles/";
  // The shell splits args into words. Dropping stderr leaves only standard output in out, so a
  // failing run can be required to print nothing there.
  const std::string command = std::string(PARTICLES_SIM) + " --bundle " + fixtures + "fountain.json --atlas " +
                              fixtures + "fountain_atlas.json " + args + " 2>/dev/null";
  SimRun run{0, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, {}};
  char buffer[1 << 16];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  // Closed only after reading to the end, so the child can finish writing; pclose then waits for
  // it.
  run.status = pclose(pipe);
  return run;
}

TEST(ParticlesSim, PrintsOneLineOfNumbersPerFrameAndRepeatsItselfForOneSeed) {
  const SimRun first = Sim("--emitter fountain --seed 9 --dt 0.0333 --frames 60");
  ASSERT_EQ(first.status, 0);
  size_t lines = 0, most = 0, start = 0;
  static const char* keys[] = {"x", "y",   "scaleX", "scaleY", "rotation", "r",  "g",    "b",
                               "a", "age", "u0",     "v0",     "u1",       "v1", "blend"};
  while (start < first.out.size()) {
    const size_t end = first.out.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    auto frame = nlohmann::json::parse(first.out.substr(start, end - start));
    ++lines;
    EXPECT_EQ(frame["frame"], lines);
    most = std::max(most, frame["particles"].size());
    for (const auto& p : frame["particles"]) {
      ASSERT_EQ(p.size(), 15u);
      for (const char* key : keys) ASSERT_TRUE(p[key].is_number()) << key;
    }
    start = end + 1;
  }
  EXPECT_EQ(lines, 60u);
  // Also proves that the per-particle checks above had particles to look at.
  EXPECT_GT(most, 20u);
  EXPECT_EQ(Sim("--emitter fountain --seed 9 --dt 0.0333 --frames 60").out, first.out);
  EXPECT_NE(Sim("--emitter fountain --seed 10 --dt 0.0333 --frames 60").out, first.out);
}

TEST(ParticlesSim, FailsClearlyOnAnUnknownEmitter) {
  const SimRun run = Sim("--emitter nothing --frames 3");
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(run.out.empty());
}

// Headless frames for looking at an effect: every renderer draws the same
// effect, the textured two alike.
TEST(ParticlesSim, RendersEachFrameToAPngWithTheChosenRenderer) {
  const std::string dir = std::string(KESTROVA_BINARY_DIR) + "/particles_sim_frames";
  // Frames left by an earlier run could satisfy or break the existence checks below.
  std::filesystem::remove_all(dir);
  std::map<std::string, platform::Image> last;
  for (const char* renderer : {"uniform", "mesh", "debug"}) {
    const std::string out = dir + "/" + renderer;
    const SimRun run = Sim(std::string("--emitter fountain --seed 3 --frames 20 --size 64 --renderer ") + renderer +
                           " --render " + out);
    ASSERT_EQ(run.status, 0) << renderer;
    EXPECT_TRUE(std::filesystem::exists(out + "/frame_0001.png")) << renderer;
    // Numbering starts at 1, so 20 frames end at 0020.
    EXPECT_FALSE(std::filesystem::exists(out + "/frame_0021.png")) << renderer;
    auto image = platform::LoadPng(out + "/frame_0020.png");
    ASSERT_TRUE(image.ok()) << renderer;
    last[renderer] = std::move(image).value();
  }
  auto lit = [](const platform::Image& image) {
    size_t n = 0;
    for (int y = 0; y < image.height; ++y) {
      // The comparison binds last, so a pixel adds 0 or 1: (10, 10, 10) sums to 30 and is not
      // counted.
      for (int x = 0; x < image.width; ++x) n += image.At(x, y).r + image.At(x, y).g + image.At(x, y).b > 30;
    }
    return n;
  };
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last["uniform"].width, 64);
  EXPECT_GT(lit(last["uniform"]), 20u);
  EXPECT_GT(lit(last["debug"]), 0u);
  const platform::ImageDiff diff = platform::CompareImages(last["uniform"], last["mesh"], 8);
  EXPECT_TRUE(diff.sameSize);
  // Integer division gives 40, so at most 39 pixels may exceed the tolerance.
  EXPECT_LT(diff.pixelsOver, 64u * 64u / 100) << "the two textured renderers draw alike";
  std::filesystem::remove_all(dir);
}

}  // namespace

#endif
