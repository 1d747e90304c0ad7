#pragma once
// The source of content files. Every content read goes through a provider by a
// content name: bytes, text, a listing of names, or a location a platform player
// can open by itself. Static operations use an explicit provider or the
// process-wide current one.
//
// A sized load calls back exactly once with (data, size, dispose): null data on
// any failure; `size` valid bytes at the start of data (the array may be longer,
// e.g. a pooled buffer); `dispose`, when set, hands a pooled buffer back and may
// also be run by the provider itself once the callback returns, so the bytes are
// valid only until then. Without `dispose` the array belongs to the consumer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::player {

using Bytes = std::vector<std::uint8_t>;
using BytesPtr = std::shared_ptr<Bytes>;  // null = the file could not be delivered

class ResourceProvider {
 public:
  using Dispose = std::function<void()>;
  using OnBytes = std::function<void(BytesPtr data)>;
  using OnLoaded = std::function<void(const BytesPtr& data, int size, const Dispose& dispose)>;
  using OnText = std::function<void(std::optional<std::string> text)>;
  using Names = std::optional<std::vector<std::string>>;
  using OnListed = std::function<void(Names names)>;

  // The current provider; null until start-up sets it.
  static std::shared_ptr<ResourceProvider> provider;

  ResourceProvider() = default;
  virtual ~ResourceProvider() = default;
  ResourceProvider(const ResourceProvider&) = delete;
  ResourceProvider& operator=(const ResourceProvider&) = delete;

  // Slot 1: the whole file or null.
  virtual void LoadDataImplementation(const std::string& name, OnBytes onLoaded) = 0;
  // Slot 2: default passes slot 1's array on with its length and no dispose.
  virtual void LoadDataImplementation(const std::string& name, OnLoaded onLoaded);
  // Slot 3: default has no listing (null, false).
  virtual bool ListImplementation(const std::string& subPath, OnListed onReady);
  // Slot 4: default has no location (null, false).
  virtual bool TryGetPathImplementation(const std::string& name, std::optional<std::string>& url);

  static void LoadData(const std::shared_ptr<ResourceProvider>& provider, const std::string& name,
                       OnLoaded onLoaded);
  static void LoadData(const std::string& name, OnLoaded onLoaded);
  // Delivers an array of exactly the file's bytes (a copy when the provider
  // handed over a longer pooled buffer), so its length is the file's length.
  static void LoadData(const std::shared_ptr<ResourceProvider>& provider, const std::string& name,
                       OnBytes onLoaded);
  static void LoadData(const std::string& name, OnBytes onLoaded);

  static void LoadText(const std::shared_ptr<ResourceProvider>& provider, const std::string& name,
                       OnText onLoaded);
  static void LoadText(const std::string& name, OnText onLoaded);

  static bool List(const std::string& subPath, OnListed onReady, bool prefixSubPath);
  static bool TryGetPath(const std::string& name, std::optional<std::string>& url);

  // Text of the first `size` bytes (trailing zero bytes dropped, byte-order marks
  // honoured, invalid sequences as U+FFFD), as UTF-8; nullopt for null data.
  static std::optional<std::string> DecodeText(const Bytes* data, int size);
};

}  // namespace kestrova::player
