#pragma once
// The buffer a cache file is read into. Files of up to 4 MiB share one pooled
// array (a whole number of MiB, 1 to 4) instead of a new array per read; at
// most one buffer holds the pool at a time.

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrova::player {

class SharedReadBuffer {
 public:
  static constexpr int kMaxPooled = 4 * 1024 * 1024;
  static constexpr int kPoolStep = 1024 * 1024;

  // A negative size leaves an empty buffer (no array, size 0).
  explicit SharedReadBuffer(int size);
  ~SharedReadBuffer() { Dispose(); }
  SharedReadBuffer(const SharedReadBuffer&) = delete;
  SharedReadBuffer& operator=(const SharedReadBuffer&) = delete;

  // Gives the pooled array back; a private buffer keeps its bytes. Idempotent.
  void Dispose();

  std::shared_ptr<std::vector<std::uint8_t>> data;  // may be longer than size
  int size = 0;
  bool shared = false;

  // The pool, for tests and measurements.
  static const std::shared_ptr<std::vector<std::uint8_t>>& pool() { return pool_; }
  static bool poolInUse() { return inUse_; }
  static void ResetPool();

 private:
  static std::shared_ptr<std::vector<std::uint8_t>> pool_;
  static bool inUse_;
};

}  // namespace kestrova::player
