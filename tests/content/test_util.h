#pragma once
// Helpers shared by the content tests: scratch folders and fixture makers.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrova::player::testing {

// A fresh folder under the build tree, removed when the test ends.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag);
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes a file (creating folders) and returns its full path.
  std::string Write(const std::string& rel, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& p);
std::vector<std::uint8_t> ToBytes(const std::string& s);
std::string ToString(const std::vector<std::uint8_t>& b);

// Runs the `content` tool with arguments (shell words); its exit status and
// everything it printed, stdout and stderr together.
struct ToolOutput {
  int status = -1;
  std::string text;
};
ToolOutput RunTool(const std::string& args);
// Where the build put the `content` tool.
const std::string& ContentToolPath();

// Runs Debian's Python with a script; returns its exit code.
int RunPython(const std::string& script, const std::vector<std::string>& args);

}  // namespace kestrova::player::testing
