#pragma once
// DynamicLibrary: a shared library opened at run time, telling a library that
// cannot be found apart from a function missing from it.
//
//   DynamicLibrary::Open(names)   first of the candidate file names that loads
//   library.Find(symbol)          the symbol's address, or a FunctionNotFound failure

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class LibraryFailure { None, LibraryNotFound, FunctionNotFound };

struct LibraryError {
  LibraryFailure kind = LibraryFailure::None;
  std::string message;
};

class DynamicLibrary {
 public:
  // Tries each name with dlopen in turn; the error names the last loader message.
  static std::shared_ptr<DynamicLibrary> Open(const std::vector<std::string>& names, LibraryError* error);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Null, with a FunctionNotFound error, when the library lacks the symbol.
  void* Find(const char* symbol, LibraryError* error) const;
  const std::string& fileName() const { return fileName_; }

 private:
  DynamicLibrary(void* handle, std::string fileName) : handle_(handle), fileName_(std::move(fileName)) {}
  void* handle_;
  std::string fileName_;
};

}  // namespace platform
