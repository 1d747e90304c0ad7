/*
 * Holds a set of resources under joined string keys, loads them together and reports completion
 * once each has finished or timed out. AddResource fills the set, Adopt can take over entries from
 * an earlier set, Load starts what is not yet loaded, and Find answers only when no load is
 * running. Adopt has to come before Load to spare a reload, because Load skips entries already
 * marked loaded. A load that hangs ends only if UpdateWatchdog keeps being called.
 */
#include "engine/resource_cache.h"

#include <algorithm>
#include <cxxabi.h>

#include <fmt/format.h>

#include "platform/core/log.h"

namespace kestrova::player {
namespace {

// The demangled name is a malloc'd buffer the caller must free; when demangling fails the raw type
// name is used.
std::string TypeName(std::type_index type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : type.name();
  std::free(name);
  return result;
}

}  // namespace

// One Load call: the pending count, the completion, and which entries are
// still out. Shared with the finish callbacks, which may outlive the set.
struct ResourceCache::LoadState {
  // Cleared when the set dies, abandons the load or starts another, so a late completion never
  // writes to a set it no longer serves.
  ResourceCache* owner = nullptr;
  int pending = 0;
  std::function<void()> onComplete;
  std::map<std::string, bool> outstanding;  // key -> still waiting
  float elapsed = 0.0f;
  bool done = false;

  void Finish(const std::string& key) {
    auto it = outstanding.find(key);
    if (done || it == outstanding.end() || !it->second) return;  // a second report is ignored
    it->second = false;
    if (--pending <= 0) Complete();
  }
  // State is settled before the callback runs, so the callback can already use Find or start a new
  // Load. Nothing is touched afterwards, since the callback may destroy the set.
  void Complete() {
    done = true;
    if (owner) owner->loading_ = false;
    auto callback = std::move(onComplete);
    onComplete = nullptr;
    if (callback) callback();
  }
};

std::vector<std::string> IResourceRequests::PrependPart(std::string first, std::vector<std::string> further) {
  further.insert(further.begin(), std::move(first));
  return further;
}

ResourceCache::~ResourceCache() {
  if (load_) load_->owner = nullptr;
}

// {"bg", "night"} gives "bg@night"; no parts, or a single empty one, give "", which AddResource
// and Find reject.
std::string ResourceCache::MakeKey(const std::vector<std::string>& keyParts) {
  std::string key;
  for (size_t i = 0; i < keyParts.size(); ++i) {
    if (i) key += '@';
    key += keyParts[i];
  }
  return key;
}

void ResourceCache::AddResource(std::vector<std::string> keyParts, std::type_index,
                                const std::function<std::shared_ptr<Resource>()>& make) {
  // Load has already fixed its pending count, so an entry added now would not be waited for.
  if (loading_) return;
  std::string key = MakeKey(keyParts);
  if (key.empty()) return;
  auto resource = make();
  if (entries_.count(key)) return;  // the first request of a key wins
  entries_.emplace(std::move(key), Entry{std::move(keyParts), false, false, std::move(resource)});
}

// resourceClass is the resource's own class, as Find looks it up by typeid(*resource), not the
// type of the value it holds. A capacity below 1 means no limit.
void ResourceCache::SetResourceCapacity(std::type_index resourceClass, int32_t capacity) {
  if (!cachingEnabled) return;
  if (!typeCaches_) typeCaches_.emplace();
  (*typeCaches_)[resourceClass].capacity = capacity;
}

// Keeps recentKeys newest first. With capacity 2 and [b, a], touching c gives [c, b, a]; a then
// loses its keep flag and the list is cut to [c, b]. Nothing is unloaded here: keep only decides
// what Adopt carries over.
void ResourceCache::Touch(TypeCache& cache, const std::string& key) {
  auto& recent = cache.recentKeys;
  auto it = std::find(recent.begin(), recent.end(), key);
  if (it == recent.end()) {
    auto entry = entries_.find(key);
    if (entry == entries_.end() || !entry->second.resource) return;
    entry->second.keep = true;
    recent.insert(recent.begin(), key);
  } else if (it != recent.begin()) {
    std::rotate(recent.begin(), it, it + 1);
  }
  if (cache.capacity >= 1 && recent.size() > static_cast<size_t>(cache.capacity)) {
    for (size_t i = static_cast<size_t>(cache.capacity); i < recent.size(); ++i) {
      if (auto entry = entries_.find(recent[i]); entry != entries_.end()) entry->second.keep = false;
    }
    recent.resize(static_cast<size_t>(cache.capacity));
  }
}

Resource* ResourceCache::Find(const std::vector<std::string>& keyParts, std::type_index valueType) {
  const std::string key = MakeKey(keyParts);
  if (key.empty() || loading_) return nullptr;
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  Resource* resource = it->second.resource.get();
  if (!resource) return nullptr;
  if (typeCaches_) {
    if (auto cache = typeCaches_->find(typeid(*resource)); cache != typeCaches_->end()) Touch(cache->second, key);
  }
  if (resource->GetResourceType() != valueType) {
    platform::Log::Error(fmt::format("ResourceCache: \"{}\" holds {}, not {}", key,
                                     TypeName(resource->GetResourceType()), TypeName(valueType)));
    return nullptr;
  }
  return resource;
}

void ResourceCache::Load(std::function<void()> onComplete) {
  if (entries_.empty()) {
    if (onComplete) onComplete();
    return;
  }
  if (load_) load_->owner = nullptr;  // an earlier load's late reports no longer count here
  auto state = std::make_shared<LoadState>();
  load_ = state;
  state->owner = this;
  // Counting all entries up front stops synchronous finishes from completing early: with three
  // entries, the first brings pending to 2, not 0.
  state->pending = static_cast<int>(entries_.size());
  state->onComplete = std::move(onComplete);
  loading_ = true;

  // A snapshot: a synchronous completion may touch the set.
  std::vector<std::pair<std::string, Entry*>> snapshot;
  for (auto& [key, entry] : entries_) snapshot.emplace_back(key, &entry);
  for (auto& [key, entry] : snapshot) state->outstanding[key] = true;
  for (auto& [key, entry] : snapshot) {
    // A resource's Load may lead to AbandonLoad; the remaining entries are then neither started
    // nor touched.
    if (state->done) break;
    if (entry->loaded || !entry->resource) {
      state->Finish(key);
      continue;
    }
    std::weak_ptr<LoadState> weak = state;
    auto resource = entry->resource;
    // Set before the call, because a synchronous completion may move or erase the entry; the local
    // shared pointer keeps the resource alive meanwhile.
    entry->loaded = true;
    resource->Load(entry->keyParts, [weak, key = key] {
      if (auto s = weak.lock()) s->Finish(key);
    });
  }
}

// With a timeout of 10 and steps of 4 s, elapsed reaches 4, 8, then 12, and the third call gives
// up on the late keys. Their later reports are ignored.
void ResourceCache::UpdateWatchdog(float dt) {
  if (!load_ || load_->done || !loading_) return;
  if (dt > 0.0f) load_->elapsed += dt;
  if (load_->elapsed < loadTimeout) return;
  auto state = load_;  // Finish may complete and run the caller's code
  std::vector<std::string> late;
  for (const auto& [key, waiting] : state->outstanding) {
    if (waiting) late.push_back(key);
  }
  for (const auto& key : late) {
    platform::Log::Error(fmt::format("ResourceCache: \"{}\" did not finish loading within {} s; going on without it",
                                     key, loadTimeout));
    state->Finish(key);
  }
}

// The completion never runs. Loads already started are not stopped; only their reports are
// dropped.
void ResourceCache::AbandonLoad() {
  if (!load_) return;
  load_->owner = nullptr;
  load_->done = true;
  load_->onComplete = nullptr;  // also drops what the completion held
  load_.reset();
  loading_ = false;
}

void ResourceCache::Release() {
  for (auto& [key, entry] : entries_) {
    if (entry.resource) entry.resource->Unload();
  }
  entries_.clear();
  typeCaches_.reset();
}

// If previous holds a (keep), b and c, and this set requests b and d, keepRecent leaves a, b and d
// here. Only c stays behind for previous to release.
void ResourceCache::Adopt(ResourceCache* previous, bool keepRecent) {
  if (!previous || previous == this) return;
  if (keepRecent && previous->typeCaches_) {
    for (auto it = previous->entries_.begin(); it != previous->entries_.end();) {
      if (it->second.keep) {
        entries_[it->first] = std::move(it->second);
        it = previous->entries_.erase(it);
      } else {
        ++it;
      }
    }
    typeCaches_ = std::move(previous->typeCaches_);
    previous->typeCaches_.reset();
  }
  for (auto& [key, entry] : entries_) {
    auto old = previous->entries_.find(key);
    if (old == previous->entries_.end()) continue;
    // Replaces the newly made resource with the old one, loaded flag included, so Load will not
    // fetch it again.
    entry = std::move(old->second);
    previous->entries_.erase(old);
  }
}

}  // namespace kestrova::player
