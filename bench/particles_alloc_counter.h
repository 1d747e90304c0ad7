#pragma once
// Counts global operator new calls while counting is on (replacement
// operators in particles_alloc_counter.cpp).

#include <atomic>

extern std::atomic<bool> g_counting;
extern std::atomic<long> g_allocations;
