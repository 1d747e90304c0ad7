#pragma once
// The picture of a particle: its quad corners relative to the particle (before
// its scale and rotation) and the piece of the atlas drawn on it, in atlas
// pixels. One source is shared by an emitter and all of its particles; it keeps
// no per-particle state, the time asked for is the particle's age.

#include <array>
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
  size_t FrameIndex(float time) const;

 private:
  std::vector<ParticleFrame> frames_;
  float frameRate_;
  bool loop_;
};

}  // namespace kestrova::player::particles
