#pragma once
// PeakHeap: the most heap a stretch of code held at once, above what was held
// when the measurement began. Counted by the sanitiser's allocation hooks in
// sanitised builds, by the replaced operator new elsewhere (plain malloc
// calls are not seen there).

#include <cstdint>

namespace kestrova::testing {

class PeakHeap {
 public:
  PeakHeap();
  std::uint64_t peakBytes() const;

 private:
  std::int64_t start_;
};

// The budget the parsers of outside documents keep: 8 times the input plus 100 MB.
inline std::uint64_t DocumentBudget(std::uint64_t inputBytes) { return 8 * inputBytes + (std::uint64_t{100} << 20); }

}  // namespace kestrova::testing
