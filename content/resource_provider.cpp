/*
 * Routes content requests from static entry points to a provider's virtual slots, and supplies
 * fallback slots for providers that implement only whole-file loading. Calls without an explicit
 * provider use the shared current one. Byte-array and text loads are both built on the sized load:
 * they copy or decode what they need, run dispose and only then call the consumer.
 */
#include "content/resource_provider.h"

#include "engine/current_provider.h"

#include <algorithm>
#include <utility>

#include "content/text_util.h"

namespace kestrova::player {

std::shared_ptr<ResourceProvider> ResourceProvider::provider;

namespace {
// The engine tells "same content source" apart by the identity of the current provider.
[[maybe_unused]] const bool kProviderIdentityInstalled = [] {
  // Reads provider when called and not when installed, so the identity follows a later change of
  // provider.
  CurrentProvider::Install([]() -> std::shared_ptr<const void> { return ResourceProvider::provider; });
  return true;
}();
}  // namespace

void ResourceProvider::LoadDataImplementation(const std::string& name, OnLoaded onLoaded) {
  // Wrapped as OnBytes, the call goes to slot 1, the one slot a provider has to implement.
  LoadDataImplementation(name, OnBytes([onLoaded = std::move(onLoaded)](BytesPtr data) {
    const int size = data ? static_cast<int>(data->size()) : 0;
    onLoaded(data, size, Dispose());
  }));
}

bool ResourceProvider::ListImplementation(const std::string&, OnListed onReady) {
  onReady(std::nullopt);
  return false;
}

bool ResourceProvider::TryGetPathImplementation(const std::string&, std::optional<std::string>& url) {
  url.reset();
  return false;
}

void ResourceProvider::LoadData(const std::shared_ptr<ResourceProvider>& provider,
                                const std::string& name, OnLoaded onLoaded) {
  // A missing provider or an empty name still calls back, at once and with null, before any slot
  // is reached.
  if (!provider || name.empty()) {
    onLoaded(nullptr, 0, Dispose());
    return;
  }
  provider->LoadDataImplementation(name, std::move(onLoaded));
}

void ResourceProvider::LoadData(const std::string& name, OnLoaded onLoaded) {
  LoadData(provider, name, std::move(onLoaded));
}

void ResourceProvider::LoadData(const std::shared_ptr<ResourceProvider>& provider,
                                const std::string& name, OnBytes onLoaded) {
  LoadData(provider, name,
           OnLoaded([onLoaded = std::move(onLoaded)](const BytesPtr& data, int size, const Dispose& dispose) {
             BytesPtr exact = data;
             // The array is passed on uncopied only when size equals its length and there is no
             // dispose. A set dispose forces a copy even at equal length, because the pool may
             // reuse the array once it has run. Size 10 on a 16-byte array copies 10 bytes.
             if (data && (size < 0 || static_cast<std::size_t>(size) != data->size() || dispose)) {
               // A pooled or longer buffer: hand over a copy of the file's bytes only.
               const std::size_t n = size < 0 ? 0 : std::min<std::size_t>(size, data->size());
               exact = std::make_shared<Bytes>(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(n));
             }
             if (dispose) dispose();
             onLoaded(std::move(exact));
           }));
}

void ResourceProvider::LoadData(const std::string& name, OnBytes onLoaded) {
  LoadData(provider, name, std::move(onLoaded));
}

void ResourceProvider::LoadText(const std::shared_ptr<ResourceProvider>& provider,
                                const std::string& name, OnText onLoaded) {
  LoadData(provider, name,
           OnLoaded([onLoaded = std::move(onLoaded)](const BytesPtr& data, int size, const Dispose& dispose) {
             std::optional<std::string> text = DecodeText(data.get(), size);
             if (dispose) dispose();
             onLoaded(std::move(text));
           }));
}

void ResourceProvider::LoadText(const std::string& name, OnText onLoaded) {
  LoadText(provider, name, std::move(onLoaded));
}

bool ResourceProvider::List(const std::string& subPath, OnListed onReady, bool prefixSubPath) {
  if (!provider) {
    onReady(std::nullopt);
    return false;
  }
  if (!prefixSubPath || subPath.empty()) return provider->ListImplementation(subPath, std::move(onReady));
  // subPath is captured by value because a provider may answer after List has returned. A null
  // listing passes through unchanged.
  return provider->ListImplementation(
      subPath, [subPath, onReady = std::move(onReady)](Names names) {
        if (names) {
          for (std::string& name : *names) name = text::JoinPath(subPath, name);
        }
        onReady(std::move(names));
      });
}

bool ResourceProvider::TryGetPath(const std::string& name, std::optional<std::string>& url) {
  if (!provider || name.empty()) {
    url.reset();
    return false;
  }
  return provider->TryGetPathImplementation(name, url);
}

std::optional<std::string> ResourceProvider::DecodeText(const Bytes* data, int size) {
  if (!data) return std::nullopt;
  // A negative size counts as 0 and one beyond the array is cut to its length, so the reads below
  // stay inside data.
  std::size_t m = size < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(size), data->size());
  const std::uint8_t* p = data->data();
  while (m > 0 && p[m - 1] == 0) --m;
  // Empty data, or data of zero bytes only, gives an empty string, which callers can tell from the
  // nullopt of a failed load.
  if (m == 0) return std::string();
  const std::uint8_t first = p[0];
  // The marks tested below start with one of these three bytes, so other text goes straight to
  // UTF-8.
  if (first != 0xEF && first != 0xFE && first != 0xFF) return text::DecodeUtf8(p, m);
  if (m >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return text::DecodeUtf8(p + 3, m - 3);
  if (m >= 2 && p[0] == 0xFE && p[1] == 0xFF) return text::DecodeUtf16(p + 2, m - 2, true);
  // A reader that recognises the little-endian marks and falls back to UTF-8.
  if (m >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) return text::DecodeUtf32Le(p + 4, m - 4);
  // Has to come after the UTF-32 test, because that mark, FF FE 00 00, begins with these same two
  // bytes.
  if (m >= 2 && p[0] == 0xFF && p[1] == 0xFE) return text::DecodeUtf16(p + 2, m - 2, false);
  // Reached when the first byte looked like a mark but the rest did not match.
  return text::DecodeUtf8(p, m);
}

}  // namespace kestrova::player
