// The particles_sim tool: one JSON line per frame, numbers only, reproducible.
#ifdef PARTICLES_SIM

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct SimRun {
  int status;
  std::string out;
};

SimRun Sim(const std::string& args) {
  const std::string fixtures = std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/particles/";
  const std::string command = std::string(PARTICLES_SIM) + " --bundle " + fixtures + "fountain.json --atlas " +
                              fixtures + "fountain_atlas.json " + args + " 2>/dev/null";
  SimRun run{0, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, {}};
  char buffer[1 << 16];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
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
  EXPECT_GT(most, 20u);
  EXPECT_EQ(Sim("--emitter fountain --seed 9 --dt 0.0333 --frames 60").out, first.out);
  EXPECT_NE(Sim("--emitter fountain --seed 10 --dt 0.0333 --frames 60").out, first.out);
}

TEST(ParticlesSim, FailsClearlyOnAnUnknownEmitter) {
  const SimRun run = Sim("--emitter nothing --frames 3");
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(run.out.empty());
}

}  // namespace

#endif
