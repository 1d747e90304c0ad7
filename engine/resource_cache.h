#pragma once
// The set of resources loaded for one segment preparation. Modules request
// what they need through IResourceRequests while preparing, the set loads it,
// and modules fetch loaded values through IResourceLookup while applying.
// The next preparation's set takes over what it needs again (and what was
// recently looked up) from the previous set; the rest is unloaded.
//
// Keys are the key parts joined with "@"; one key names one entry, whatever
// class requested it first. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/resource.h"

namespace kestrova::player {

// The request side, handed to modules while they prepare.
class IResourceRequests {
 public:
  virtual ~IResourceRequests() = default;

  // Requests one resource of class TResource (default-constructible Resource).
  template <typename TResource>
  void Add(std::vector<std::string> keyParts) {
    static_assert(std::is_base_of_v<Resource, TResource>);
    AddResource(std::move(keyParts), typeid(TResource), [] { return std::make_shared<TResource>(); });
  }
  template <typename TResource>
  void Add(std::string firstPart, std::vector<std::string> furtherParts) {
    Add<TResource>(PrependPart(std::move(firstPart), std::move(furtherParts)));
  }
  template <typename TResource>
  void Add(std::string firstPart) {
    Add<TResource>(std::vector<std::string>{std::move(firstPart)});
  }
  // How many recently looked-up keys of TResource survive into the next set.
  template <typename TResource>
  void SetCapacity(int32_t capacity) {
    SetResourceCapacity(typeid(TResource), capacity);
  }

  static std::vector<std::string> PrependPart(std::string first, std::vector<std::string> further);

 protected:
  virtual void AddResource(std::vector<std::string> keyParts, std::type_index resourceClass,
                           const std::function<std::shared_ptr<Resource>()>& make) = 0;
  virtual void SetResourceCapacity(std::type_index resourceClass, int32_t capacity) = 0;
};

// The lookup side, handed to modules while they apply and begin commands.
class IResourceLookup {
 public:
  virtual ~IResourceLookup() = default;

  // The loaded value under the key, or an empty TValue when there is none
  // (never requested, still loading, failed, or another value type: logged).
  template <typename TValue>
  TValue Get(const std::vector<std::string>& keyParts) {
    auto* typed = dynamic_cast<TypedResource<TValue>*>(Find(keyParts, typeid(TValue)));
    if (!typed) return TValue{};
    return typed->value;
  }
  template <typename TValue>
  TValue Get(std::string firstPart, std::vector<std::string> furtherParts) {
    return Get<TValue>(IResourceRequests::PrependPart(std::move(firstPart), std::move(furtherParts)));
  }
  template <typename TValue>
  TValue Get(std::string firstPart) {
    return Get<TValue>(std::vector<std::string>{std::move(firstPart)});
  }

 protected:
  // The entry's resource when it holds a TypedResource of `valueType`.
  virtual Resource* Find(const std::vector<std::string>& keyParts, std::type_index valueType) = 0;
};

class ResourceCache : public IResourceRequests, public IResourceLookup {
 public:
  struct Entry {
    std::vector<std::string> keyParts;
    bool loaded = false;  // Load has been started
    bool keep = false;    // among the recent keys of its class
    std::shared_ptr<Resource> resource;
  };
  struct TypeCache {
    int32_t capacity = 0;             // below 1: no limit
    std::vector<std::string> recentKeys;  // most recent first
  };

  // Process-wide; true from first use. While false, SetCapacity does nothing.
  static inline bool cachingEnabled = true;
  static constexpr float kDefaultLoadTimeoutSeconds = 120.0f;

  ResourceCache() = default;
  ~ResourceCache() override;
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  static std::string MakeKey(const std::vector<std::string>& keyParts);

  // Loads every entry not yet loaded; onComplete runs once when all have
  // reported (at once, inside this call, when nothing is left to load).
  void Load(std::function<void()> onComplete);
  // Unloads every entry and forgets all entries and type caches.
  void Release();
  // Takes over entries from the previous set (run before Load).
  void Adopt(ResourceCache* previous, bool keepRecent);

  // Loads that never report are failed after loadTimeout seconds of frame
  // time fed here, so a preparation cannot wait for ever.
  void UpdateWatchdog(float dt);
  // Forgets a running load without completing it (its owner is going away).
  void AbandonLoad();
  float loadTimeout = kDefaultLoadTimeoutSeconds;

  bool loading() const { return loading_; }
  const std::map<std::string, Entry>& entries() const { return entries_; }
  const std::map<std::type_index, TypeCache>* typeCaches() const { return typeCaches_ ? &*typeCaches_ : nullptr; }

 protected:
  void AddResource(std::vector<std::string> keyParts, std::type_index resourceClass,
                   const std::function<std::shared_ptr<Resource>()>& make) override;
  void SetResourceCapacity(std::type_index resourceClass, int32_t capacity) override;
  Resource* Find(const std::vector<std::string>& keyParts, std::type_index valueType) override;

 private:
  struct LoadState;
  void Touch(TypeCache& cache, const std::string& key);

  std::map<std::string, Entry> entries_;
  std::optional<std::map<std::type_index, TypeCache>> typeCaches_;
  bool loading_ = false;
  std::shared_ptr<LoadState> load_;
};

}  // namespace kestrova::player
