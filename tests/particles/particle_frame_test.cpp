#include "particles/particle_frame.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace kestrova::player::particles {
namespace {

AtlasData::Frame MakeFrame(float x, float y, float w, float h, bool rotated, float drawnW, float drawnH) {
  AtlasData::Frame f;
  f.frame = {x, y, w, h};
  f.rotated = rotated;
  f.spriteSourceSize = {99, 99, drawnW, drawnH};  // x and y are not read
  f.pivot = {0.5f, 0.5f};
  return f;
}

void ExpectCorners(const std::array<glm::vec2, 4>& got, std::array<glm::vec2, 4> want) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "corner " << i;
    EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "corner " << i;
  }
}

TEST(ParticleFrame, QuadGeometryFollowsDrawnSizeAndPivots) {
  struct Case {
    glm::vec2 pivot;
    std::array<glm::vec2, 4> positions;
    glm::vec4 quad;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, {{{-50, 25}, {50, 25}, {50, -25}, {-50, -25}}}, {50, 25, 0, 0}},
      {{0, 0}, {{{0, 50}, {100, 50}, {100, 0}, {0, 0}}}, {50, 25, 50, 25}},
      {{1, 0.5f}, {{{-100, 25}, {0, 25}, {0, -25}, {-100, -25}}}, {50, 25, -50, 0}},
  };
  for (const auto& c : cases) {
    ParticleFrame frame(MakeFrame(0, 0, 10, 10, false, 100, 50), c.pivot);
    ExpectCorners(frame.GetPositions(), c.positions);
    EXPECT_EQ(frame.GetQuadRect(), c.quad);
  }
}

TEST(ParticleFrame, TextureCornersShiftByOneForRotatedFrames) {
  bool rotated = true;
  ParticleFrame plain(MakeFrame(10, 20, 30, 40, false, 30, 40), {0.5f, 0.5f});
  ExpectCorners(plain.GetUVs(0), {{{10, 60}, {40, 60}, {40, 20}, {10, 20}}});
  EXPECT_EQ(plain.GetUVRect(0, rotated), glm::vec4(30, 40, 10, 20));
  EXPECT_FALSE(rotated);

  ParticleFrame turned(MakeFrame(10, 20, 30, 40, true, 40, 30), {0.5f, 0.5f});
  ExpectCorners(turned.GetUVs(0), {{{40, 60}, {40, 20}, {10, 20}, {10, 60}}});
  EXPECT_EQ(turned.GetUVRect(0, rotated), glm::vec4(30, 40, 10, 20));
  EXPECT_TRUE(rotated);

  // A copy (frames are held in arrays) answers the renderers' lookup as its original.
  std::vector<ParticleFrame> copies(3, turned);
  rotated = false;
  EXPECT_EQ(copies[2].UVRect(5, rotated), glm::vec4(30, 40, 10, 20));
  EXPECT_TRUE(rotated);
  EXPECT_EQ(copies[2].QuadRect(), turned.GetQuadRect());
}

// A looped animation far into its life wraps by a multiply, not a division:
// it must agree with the remainder for every frame count and far frame numbers.
TEST(ParticleFrameAnimation, LoopsFarIntoItsLifeOnTheRightFrame) {
  std::vector<AtlasData::Frame> atlas;
  for (int i = 0; i < 7; ++i) atlas.push_back(MakeFrame(10 * i, 0, 8, 8, false, 8, 8));
  for (size_t n = 1; n <= atlas.size(); ++n) {
    std::vector<const AtlasData::Frame*> frames;
    for (size_t i = 0; i < n; ++i) frames.push_back(&atlas[i]);
    ParticleFrameAnimation looped(frames, {0.5f, 0.5f}, 1.0f, true);  // one frame a second
    for (float time : {7.5f, 1000.0f, 65537.0f, 16777215.0f, 2147483520.0f})
      EXPECT_EQ(looped.FrameIndex(time), static_cast<size_t>(static_cast<uint64_t>(time) % n)) << n << " " << time;
  }
}

TEST(ParticleFrameAnimation, ChoosesTheFrameByTime) {
  const AtlasData::Frame f0 = MakeFrame(0, 0, 8, 8, false, 8, 8), f1 = MakeFrame(10, 0, 4, 4, true, 4, 4);
  const AtlasData::Frame f2 = MakeFrame(20, 0, 8, 8, false, 8, 8), f3 = MakeFrame(30, 0, 8, 8, false, 8, 8);
  const std::vector<const AtlasData::Frame*> frames = {&f0, &f1, &f2, &f3};
  ParticleFrameAnimation once(frames, {0.5f, 0.5f}, 0.125f, false);
  ParticleFrameAnimation looped(frames, {0.5f, 0.5f}, 0.125f, true);
  EXPECT_FLOAT_EQ(once.frameRate(), 8);

  struct Case {
    float time;
    size_t once, looped;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0, 0, 0},       {0.3f, 2, 2},   {0.55f, 3, 0},  {0.65f, 3, 1},
      {-1, 0, 0},      // negative times stay on the first frame
      {NAN, 0, 0},     {inf, 3, 0},    {3e9f, 3, 0},   // 3e9 * 8 is past int range: 2.4e10 mod 4
  };
  // The renderers' lookup without a virtual call gives the same frame's rectangle.
  const glm::vec4 rects[] = {{8, 8, 0, 0}, {4, 4, 10, 0}, {8, 8, 20, 0}, {8, 8, 30, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(once.FrameIndex(c.time), c.once) << c.time;
    EXPECT_EQ(looped.FrameIndex(c.time), c.looped) << c.time;
    bool rotated = false;
    EXPECT_EQ(once.UVRect(c.time, rotated), rects[c.once]) << c.time;
    EXPECT_EQ(rotated, c.once == 1) << c.time;
    EXPECT_EQ(looped.UVRect(c.time, rotated), rects[c.looped]) << c.time;
    EXPECT_EQ(looped.QuadRect(), glm::vec4(4, 4, 0, 0));
  }

  // The quad stays the first frame's; texture and rotated flag follow the time.
  bool rotated = false;
  EXPECT_EQ(once.GetQuadRect(), glm::vec4(4, 4, 0, 0));
  EXPECT_EQ(once.GetUVRect(0.15f, rotated), glm::vec4(4, 4, 10, 0));
  EXPECT_TRUE(rotated);
  EXPECT_EQ(&once.GetPositions(), &once.GetPositions());
}

TEST(ParticleFrameAnimation, ASpeedThatIsNotPositiveShowsTheFirstFrameForEver) {
  const AtlasData::Frame f0 = MakeFrame(0, 0, 8, 8, false, 8, 8), f1 = MakeFrame(10, 0, 8, 8, false, 8, 8);
  for (float speed : {0.0f, -1.0f, NAN}) {
    ParticleFrameAnimation a({&f0, &f1}, {0, 0}, speed, true);
    EXPECT_EQ(a.frameRate(), 0) << speed;
    EXPECT_EQ(a.FrameIndex(100), 0u) << speed;
  }
  // A speed so small that its reciprocal overflows still picks a real frame.
  ParticleFrameAnimation tiny({&f0, &f1}, {0, 0}, 1e-45f, false);
  EXPECT_EQ(tiny.FrameIndex(0.5f), 1u);
  EXPECT_EQ(tiny.FrameIndex(0), 0u);  // inf * 0 is not a number
}

}  // namespace
}  // namespace kestrova::player::particles
