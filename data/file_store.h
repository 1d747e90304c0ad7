#pragma once
// FileStore: the app's own small files (saves, settings, backlogs, service
// caches) under "usrdata" in the persistent data folder. Each file is a 12-byte
// header (compressed size, plain length, CRC-32 of the plain bytes, all int32
// little-endian) before a raw deflate stream, and every save first turns the
// previous good copy into "<name>.backup", so a damaged file reads as the last
// good version.
//
// Writes never touch the main file in place: the new bytes go to "<name>.tmp",
// are flushed and fsynced, the valid main file is renamed to the backup, the
// temporary file is renamed to the main name, and the folder is fsynced. At every
// moment one of main or backup holds a complete good copy.
//
// Stateless and synchronous; main thread only. Nothing is logged here: callers
// decide what to report.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_io.h"
#include "platform/core/result.h"

namespace kestrova::data {

class FileStore {
 public:
  static constexpr std::string_view kRootFolder = "usrdata";
  static constexpr std::string_view kBackupSuffix = ".backup";
  static constexpr std::string_view kTempSuffix = ".tmp";
  static constexpr size_t kHeaderSize = 12;
  // A header never makes the reader allocate more than this.
  static constexpr uint32_t kMaxPlainLength = 64u << 20;

  // --- The store's operations ---------------------------------------------
  // True when the new file was written and made durable.
  static bool Save(std::string_view name, std::span<const uint8_t> bytes);
  // UTF-8 bytes of the text, no byte-order mark; empty text stores an empty block.
  static bool SaveText(std::string_view name, std::string_view text);
  // Plain bytes of the main file, else of its backup; nullopt when neither is good.
  static std::optional<std::vector<uint8_t>> Read(std::string_view name);
  static std::optional<std::string> ReadText(std::string_view name);

  // --- Internal steps, public for tools and tests ---------------------------
  // Save with the reason of a failure.
  static platform::Status SaveImpl(std::string_view name, std::span<const uint8_t> bytes);
  // SaveImpl's steps for wrapped bytes on a resolved main path (its backup and
  // temporary copy beside it), through `io` rather than the store's file layer:
  // for a writer working on another thread.
  static platform::Status Place(FileIo& io, const std::string& main, std::span<const uint8_t> file);
  static std::optional<std::vector<uint8_t>> ReadImpl(std::string_view name, bool tryBackup);
  // The platform's persistent data folder joined with "usrdata"; computed on
  // every call, so it follows platform::Application::SetPersistentDataPath.
  static std::string GetRoot();
  // Root joined with name; nullopt when the name is refused (empty, absolute,
  // "..", backslash, NUL) or resolves outside the root through links.
  static std::optional<std::string> GetPath(std::string_view name);
  static bool IsValidName(std::string_view name);
  static std::vector<uint8_t> Wrap(std::span<const uint8_t> plain);
  // Plain bytes, or nullopt for a short, inconsistent, damaged or mis-checksummed file.
  static std::optional<std::vector<uint8_t>> Unwrap(std::span<const uint8_t> file);

  // --- What the store writes through -------------------------------------------
  // nullptr restores FileIo::System().
  static void SetFileIo(FileIo* io);
  static FileIo& Io();
  static void ResetForTesting();
};

}  // namespace kestrova::data
