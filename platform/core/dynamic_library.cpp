/*
 * Wraps dlopen, dlsym and dlclose so that the handle stays open as long as the shared object from
 * Open lives; addresses from Find must not be used after that.
 */
#include "platform/core/dynamic_library.h"

#include <dlfcn.h>

namespace platform {

std::shared_ptr<DynamicLibrary> DynamicLibrary::Open(const std::vector<std::string>& names, LibraryError* error) {
  std::string lastMessage = "no library name given";
  for (const std::string& name : names) {
    // RTLD_NOW resolves symbols here, so a library with an undefined function fails at once and
    // the next name is tried.
    if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      if (error) *error = {};
      return std::shared_ptr<DynamicLibrary>(new DynamicLibrary(handle, name));
    }
    const char* message = dlerror();
    lastMessage = message ? message : name + ": cannot be opened";
  }
  if (error) *error = {LibraryFailure::LibraryNotFound, lastMessage};
  return nullptr;
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_) dlclose(handle_);
}

void* DynamicLibrary::Find(const char* symbol, LibraryError* error) const {
  // Clears any older message, so that the one read below belongs to this dlsym call.
  dlerror();
  void* address = dlsym(handle_, symbol);
  if (!address) {
    const char* message = dlerror();
    if (error) {
      *error = {LibraryFailure::FunctionNotFound,
                message ? message : fileName_ + ": undefined symbol: " + symbol};
    }
    return nullptr;
  }
  if (error) *error = {};
  return address;
}

}  // namespace platform
