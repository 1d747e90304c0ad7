#pragma once
// Counts global operator new calls while a scope is alive (the replacement
// operators live in allocation_counter.cpp and serve the whole test binary).

namespace kestrova::player::particles::testing {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  // Allocations since this scope began.
  long value() const;

 private:
  long start_;
};

}  // namespace kestrova::player::particles::testing
