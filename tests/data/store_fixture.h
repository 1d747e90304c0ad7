/*
 * Gives a test its own temporary directory, sets it as the persistent data path and deletes it
 * afterwards. SetUp resets the file store before setting the path, and TearDown resets store and
 * application before the folder goes. The static helpers read and write whole files directly, past
 * the store.
 */
#pragma once
// A fresh persistent folder per test, with the file store pointed at it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/file_store.h"
#include "platform/core/application.h"

namespace kestrova::data::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-store-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    FileStore::ResetForTesting();
    platform::Application::SetPersistentDataPath(folder_.string());
  }
  void TearDown() override {
    FileStore::ResetForTesting();
    platform::Application::Reset();
    std::error_code ec;
    // With an error_code a failed removal does not throw out of the teardown.
    std::filesystem::remove_all(folder_, ec);
  }

  std::filesystem::path root() const { return folder_ / "usrdata"; }

 public:
  static std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

  static std::vector<uint8_t> Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void Spit(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 protected:
  std::filesystem::path folder_;
};

}  // namespace kestrova::data::testing
