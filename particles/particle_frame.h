#pragma once
// The picture of a particle: its quad corners relative to the particle (before
// its scale and rotation) and the piece of the atlas drawn on it, in atlas
// pixels. One source is shared by an emitter and all of its particles; it keeps
// no per-particle state, the time asked for is the particle's age.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "particles/bundle_data.h"

namespace kestrova::player::particles {

class ParticleFrameSource {
 public:
  virtual ~ParticleFrameSource() = default;
  // Corners: least x greatest y, greatest x greatest y, greatest x least y,
  // least x least y.
  virtual const std::array<glm::vec2, 4>& GetPositions() const = 0;
  // Atlas pixel coordinates of the same four corners at this time.
  virtual const std::array<glm::vec2, 4>& GetUVs(float time) const = 0;
  // (half width, half height, centre x, centre y), centre relative to the particle.
  virtual glm::vec4 GetQuadRect() const = 0;
  // (width, height, x, y) of the atlas rectangle; rotated gets the frame's flag.
  virtual glm::vec4 GetUVRect(float time, bool& rotated) const = 0;

  // The same two without a virtual call, for renderers reading every
  // particle; other sources than the two below go through the virtual ones.
  glm::vec4 QuadRect() const { return table_.count ? table_.quad : GetQuadRect(); }
  glm::vec4 UVRect(float time, bool& rotated) const {
    if (table_.count == 1) {
      rotated = table_.singleRotated;
      return table_.single;
    }
    if (!table_.count) return GetUVRect(time, rotated);
    const size_t i = FrameAt(time);
    rotated = table_.rotated[i] != 0;
    return table_.uv[i];
  }

 protected:
  // The frames' rectangles, set by the sources below: one frame held here
  // (a copy of the source stays right), more in the source's own arrays.
  struct Table {
    const glm::vec4* uv = nullptr;
    const uint8_t* rotated = nullptr;
    size_t count = 0;
    float frameRate = 0;  // frames per second; 0: the first frame for ever
    bool loop = false;
    uint64_t wrapMagic = 0;  // 2^64 / count, rounded up; count < 2^32
    glm::vec4 quad{0.0f};
    glm::vec4 single{0.0f};
    bool singleRotated = false;
  };
  // The frame shown at this time; always a valid index of a non-empty table.
  size_t FrameAt(float time) const {
    const float x = table_.frameRate * time;
    if (x >= 0 && x < 2147483648.0f) {
      const auto i = static_cast<uint32_t>(static_cast<int32_t>(x));
      if (i < table_.count) return i;
      return table_.loop ? Wrap(i) : table_.count - 1;
    }
    return FrameAtFar(x);
  }
  // i % count by a multiply: renderers ask this for every particle.
  size_t Wrap(uint32_t i) const {
    const uint64_t low = table_.wrapMagic * i;
    const uint64_t n = table_.count;
    return static_cast<size_t>((((low & 0xFFFFFFFFu) * n >> 32) + (low >> 32) * n) >> 32);
  }
  // Negative, huge or undefined products.
  size_t FrameAtFar(float x) const;

  Table table_;
};

// One atlas frame, worked out once.
class ParticleFrame final : public ParticleFrameSource {
 public:
  // pivot: the particle settings' anchor (anchorX, anchorY).
  ParticleFrame(const AtlasData::Frame& atlasFrame, glm::vec2 pivot);

  const std::array<glm::vec2, 4>& GetPositions() const override { return positions_; }
  const std::array<glm::vec2, 4>& GetUVs(float) const override { return uvs_; }
  glm::vec4 GetQuadRect() const override { return quadRect_; }
  glm::vec4 GetUVRect(float, bool& rotated) const override {
    rotated = rotated_;
    return uvRect_;
  }

 private:
  std::array<glm::vec2, 4> positions_;
  std::array<glm::vec2, 4> uvs_;
  glm::vec4 quadRect_;
  glm::vec4 uvRect_;
  bool rotated_;
};

// Atlas frames played by time on the first frame's quad.
class ParticleFrameAnimation final : public ParticleFrameSource {
 public:
  // atlasFrames must not be empty; speed is seconds per frame (not positive,
  // or not a number: the first frame for ever).
  ParticleFrameAnimation(const std::vector<const AtlasData::Frame*>& atlasFrames, glm::vec2 pivot,
                         float speed, bool loop);
  // Its table points into its own arrays.
  ParticleFrameAnimation(const ParticleFrameAnimation&) = delete;
  ParticleFrameAnimation& operator=(const ParticleFrameAnimation&) = delete;

  const std::array<glm::vec2, 4>& GetPositions() const override { return frames_.front().GetPositions(); }
  const std::array<glm::vec2, 4>& GetUVs(float time) const override {
    return frames_[FrameIndex(time)].GetUVs(time);
  }
  glm::vec4 GetQuadRect() const override { return frames_.front().GetQuadRect(); }
  glm::vec4 GetUVRect(float time, bool& rotated) const override {
    return frames_[FrameIndex(time)].GetUVRect(time, rotated);
  }

  float frameRate() const { return frameRate_; }
  bool loop() const { return loop_; }
  size_t frameCount() const { return frames_.size(); }
  // The frame shown at this time; always a valid index.
  size_t FrameIndex(float time) const { return FrameAt(time); }

 private:
  std::vector<ParticleFrame> frames_;
  std::vector<glm::vec4> uvRects_;
  std::vector<uint8_t> rotatedFlags_;
  float frameRate_;
  bool loop_;
};

}  // namespace kestrova::player::particles
