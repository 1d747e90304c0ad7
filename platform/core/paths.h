#pragma once
// Path text helpers ('/' separated; Windows-style '\' is also read as a separator).
//
//   Join(a, b)                     a + "/" + b; no separator added when a is empty or already ends in one
//   FileName(p)                    last element ("a/b.c.png" -> "b.c.png")
//   FileNameWithoutExtension(p)    last element up to its last dot ("b.c")
//   Extension(p)                   last element from its last dot (".png"; "" when none); case kept
//   DirectoryName(p)               everything before the last element ("a"; "" when none)

#include <string>
#include <string_view>

namespace platform {

std::string Join(std::string_view a, std::string_view b);
template <typename... More>
std::string Join(std::string_view a, std::string_view b, const More&... more) {
  return Join(Join(a, b), more...);
}
std::string FileName(std::string_view path);
std::string FileNameWithoutExtension(std::string_view path);
std::string Extension(std::string_view path);
std::string DirectoryName(std::string_view path);

}  // namespace platform
