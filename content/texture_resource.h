#pragma once
// Textures from provider bytes in any supported image format. The format is
// told from the first bytes, never the name; the chosen decoder's result is
// final. Every texture handed out is named after the path it was loaded under.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "content/decode_limits.h"
#include "content/resource_provider.h"
#include "engine/resource.h"
#include "platform/gfx/texture.h"

namespace kestrova::player {

class TextureResource : public TypedResource<std::shared_ptr<platform::Texture2D>> {
 public:
  using OnTexture = std::function<void(TexturePtr texture)>;

  // Calls onLoaded exactly once, with the texture or null; a provider that
  // completes at once makes that happen before Load returns.
  static void Load(const std::string& path, OnTexture onLoaded,
                   const std::shared_ptr<ResourceProvider>& provider = nullptr);
  static void Unload(const TexturePtr& texture);

  // The decode step on a whole file; errors are logged, the result is null.
  static TexturePtr Decode(std::span<const std::uint8_t> bytes, const std::string& path);

  // PNG or JPEG (or anything the engine's decoder takes), with the 8x8 rule.
  static TexturePtr LoadImage(std::span<const std::uint8_t> bytes);
  // The same, naming the texture (and its log lines) after the path.
  static TexturePtr LoadImage(std::span<const std::uint8_t> bytes, const std::string& path);
  static TexturePtr LoadBmp(std::span<const std::uint8_t> bytes);
  static bool GetResolution(std::span<const std::uint8_t> bytes, int& width, int& height);

  static bool IsJpeg(std::span<const std::uint8_t> bytes);
  static bool IsPng(std::span<const std::uint8_t> bytes);
  static bool IsBmp(std::span<const std::uint8_t> bytes);

  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
  void Unload() override;
};

}  // namespace kestrova::player
