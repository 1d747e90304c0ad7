#pragma once
// The frame's drawing: in the World's render phase every enabled camera, in
// depth order, draws the renderers it sees and this frame's DrawMesh queue,
// sorted by queue and, for transparent ones, back to front; then the frame is
// presented and the queue cleared.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

#include "platform/gfx/material_property_block.h"

namespace platform {

class Camera;
class Renderer;
class Material;
class Mesh;
class World;
class GraphicsDevice;

struct RenderStats {
  int cameras = 0;
  int items = 0;     // renderers and queued meshes drawn
  int batches = 0;   // device draws
};

class RenderPipeline {
 public:
  // Queues a mesh for every camera rendering in the current frame; block values are copied now.
  static void DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, std::shared_ptr<Material> material,
                       int layer, int submesh = 0, const MaterialPropertyBlock* block = nullptr);
  static size_t queuedMeshCount();
  // Drops the meshes queued after the first `count`: draws queued for one
  // off-screen render in the middle of a frame, which the frame must not draw again.
  static void DropQueuedMeshes(size_t count);
  // Counts the frames that emptied the queue: a mesh queued when it read n
  // is still queued while it reads n.
  static uint64_t queueGeneration();

  // Renders one camera now (Camera::Render).
  static void RenderCamera(Camera& camera);
  // Every enabled camera of the world by depth, then present and clear the queue.
  static void RenderFrame(World& world);

  // Sprites that follow each other with equal state draw as one batch (on by default).
  static void SetBatching(bool enabled);
  static bool batching();

  static const RenderStats& lastFrame();

  // Frames that would put the same pixels on every target as the last one
  // are neither drawn nor presented (off by default; the app turns it on).
  // The device tells by drawing each frame dry first (GraphicsDevice fingerprints).
  static void SetSkipUnchangedFrames(bool enabled);
  static bool skipUnchangedFrames();
  static bool lastFrameSkipped();
  static uint64_t skippedFrames();  // since the process started
  static uint64_t skippedPasses();  // offscreen cameras rendered on their own and left undrawn

  // The coming render phase neither draws nor presents: the screen keeps the
  // last picture while what it would show is not ready (a story segment that
  // is still loading). Such a frame is not idle, so it counts as drawn.
  static void HoldFrame();
  static bool lastFrameHeld();

  // Called by the components.
  static void Register(Renderer* renderer);
  static void Unregister(Renderer* renderer);
  static void Register(Camera* camera);
  static void Unregister(Camera* camera);
  static const std::vector<Camera*>& cameras();

 private:
  static void DrawCamera(GraphicsDevice& device, Camera& camera);
};

}  // namespace platform
