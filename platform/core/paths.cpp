/*
 * Splits and joins paths purely as text, without touching the file system. The splitting functions
 * all rest on LastSeparator, and both extension functions work on FileName's result, so a dot in a
 * directory name is never taken for an extension.
 */
#include "platform/core/paths.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t LastSeparator(std::string_view path) {
  // i stays one above the index tested, so the unsigned counter can stop at 0 without wrapping.
  for (size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

}  // namespace

std::string Join(std::string_view a, std::string_view b) {
  std::string out(a);
  if (!a.empty() && !IsSeparator(a.back())) out += '/';
  out += b;
  return out;
}

std::string FileName(std::string_view path) {
  const size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string FileNameWithoutExtension(std::string_view path) {
  std::string name = FileName(path);
  const size_t dot = name.rfind('.');
  // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty name.
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string Extension(std::string_view path) {
  const std::string name = FileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string DirectoryName(std::string_view path) {
  const size_t sep = LastSeparator(path);
  // The separator itself is dropped, so "a/b/" gives "a/b".
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep));
}

}  // namespace platform
