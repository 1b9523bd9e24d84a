/*
 * Steady-clock elapsed-time helper for the benchmarks, unaffected by changes to the wall clock.
 */
#pragma once

#include <chrono>

namespace incorpora::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace incorpora::bench
