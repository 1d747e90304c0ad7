// The engine's video player reading a video held in memory: it plays as from
// its file, and what cannot play ends in an error naming it; a video that
// opens but holds no picture that decodes ends in an error too, instead of
// never being prepared.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/video/video_player.h"
#include "video_fixture.h"

namespace kestrova::player {
namespace {

using platform::VideoPlayer;

struct Player : VideoPlayer {
  using VideoPlayer::Update;
};

class VideoMemorySource : public testing::VideoTest {
 protected:
  static std::vector<uint8_t> Bytes(const std::string& path) {
    auto bytes = platform::Files::ReadAllBytes(path);
    return bytes ? std::move(bytes).value() : std::vector<uint8_t>{};
  }

  // Prepares the player to its first frame or an error; the error, or "" once prepared.
  std::string Prepare(Player& player) {
    std::string error;
    player.audioOutputMode = platform::VideoAudioOutputMode::None;
    player.errorReceived.AddListener([&error](const std::string& e) { error = e; });
    player.Prepare();
    const bool ended = StepUntil([&] {
      player.Update();
      return player.isPrepared() || !error.empty();
    });
    EXPECT_TRUE(ended) << "neither prepared nor failed";
    return error;
  }
};

TEST_F(VideoMemorySource, PlaysAsFromItsFile) {
  Player fromFile;
  fromFile.url = testing::Clips::Split();
  ASSERT_EQ(Prepare(fromFile), "");

  Player fromMemory;
  fromMemory.url = "split in memory";
  fromMemory.bytes = std::make_shared<const std::vector<uint8_t>>(Bytes(testing::Clips::Split()));
  ASSERT_EQ(Prepare(fromMemory), "");
  EXPECT_EQ(fromMemory.width(), fromFile.width());
  EXPECT_EQ(fromMemory.height(), fromFile.height());
  EXPECT_NEAR(fromMemory.length(), fromFile.length(), 1e-6);
  ASSERT_TRUE(fromMemory.texture() && fromFile.texture());
  for (int y : {fromFile.height() / 4, 3 * fromFile.height() / 4}) {
    const auto a = fromMemory.texture()->GetPixel(fromFile.width() / 2, y);
    const auto b = fromFile.texture()->GetPixel(fromFile.width() / 2, y);
    EXPECT_NEAR(a.r, b.r, 1e-6);
    EXPECT_NEAR(a.g, b.g, 1e-6);
    EXPECT_NEAR(a.b, b.b, 1e-6);
  }

  // Seeks read the bytes again from where they are asked.
  fromMemory.SetTime(0.8);
  ASSERT_TRUE(StepUntil([&] {
    fromMemory.Update();
    return fromMemory.time() >= 0.7;
  }));
}

// The scaler writes whole blocks of pixels: a row's tail must not spill into
// the row beside it (nor past the frame's last byte).
TEST_F(VideoMemorySource, AWidthBetweenTheScalersBlocksKeepsEveryRowsEdge) {
  Player player;
  player.url = testing::Clips::Wide();
  ASSERT_EQ(Prepare(player), "");
  ASSERT_EQ(player.width(), 1080);
  ASSERT_TRUE(player.texture());
  for (int y = 0; y < player.height(); ++y) {
    for (int x : {0, 4, 7, 500}) {
      EXPECT_LT(player.texture()->GetPixel(x, y).r, 0.2f) << "left half at " << x << "," << y;
    }
    EXPECT_GT(player.texture()->GetPixel(1079, y).r, 0.8f) << "right edge at row " << y;
  }
}

TEST_F(VideoMemorySource, WhatCannotPlayEndsInAnErrorNamingIt) {
  // A small H.264 clip (its size is in its header) with every byte of its
  // pictures zeroed: it opens, and nothing decodes.
  std::vector<uint8_t> blank = Bytes(std::string(KESTROVA_SOURCE_DIR) + "/fuzz/corpus/video_demux/h264_16.mp4");
  const std::string tag = "mdat";
  auto at = std::search(blank.begin(), blank.end(), tag.begin(), tag.end());
  ASSERT_NE(at, blank.end());
  const size_t start = size_t(at - blank.begin()) - 4;
  const uint32_t boxSize = (uint32_t(blank[start]) << 24) | (uint32_t(blank[start + 1]) << 16) |
                           (uint32_t(blank[start + 2]) << 8) | uint32_t(blank[start + 3]);
  ASSERT_LE(start + boxSize, blank.size());
  std::fill(blank.begin() + std::ptrdiff_t(start + 8), blank.begin() + std::ptrdiff_t(start + boxSize), 0);
  const std::string blankFile = cache_ + "/blank.mp4";
  ASSERT_TRUE(platform::Files::WriteAllBytes(blankFile, blank.data(), blank.size()).ok());

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool fromFile;
    const char* says;
  };
  const std::string garbage = "this is not a video";
  const Case cases[] = {
      {"no video at all", std::vector<uint8_t>(garbage.begin(), garbage.end()), false, "Cannot open video"},
      {"nothing", {}, false, "Cannot open video"},
      {"cut short", Bytes(testing::Clips::Truncated()), false, "Cannot open video"},
      {"no picture that decodes, in memory", blank, false, "holds no picture that decodes"},
      {"no picture that decodes, from its file", {}, true, "holds no picture that decodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player player;
    if (c.fromFile) {
      player.url = blankFile;
    } else {
      player.url = std::string("video ") + c.name;
      player.bytes = std::make_shared<const std::vector<uint8_t>>(c.bytes);
    }
    const std::string error = Prepare(player);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(player.url), std::string::npos) << error;
    EXPECT_FALSE(player.isPrepared());
  }
}

}  // namespace
}  // namespace kestrova::player
