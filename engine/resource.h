#pragma once
// Base of every loadable resource (textures, audio clips, skeletons, particle
// bundles, videos). Loads report back through onDone exactly once, on the main
// thread, also when they fail.

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace kestrova::player {

class Resource {
 public:
  virtual ~Resource() = default;
  virtual void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) = 0;
  virtual void Unload() = 0;
  virtual std::type_index GetResourceType() const = 0;
};

// A resource holding one loaded value of type T (empty when loading failed).
template <typename T>
class TypedResource : public Resource {
 public:
  T value{};
  std::type_index GetResourceType() const override { return typeid(T); }
};

}  // namespace kestrova::player
