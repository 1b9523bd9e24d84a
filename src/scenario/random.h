#pragma once

#include <cstdint>

namespace incorpora::scenario {

// A small deterministic generator (SplitMix64): the same seed gives the same scenario on every
// platform and standard library, which the library's distributions do not promise.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // A whole number from lo to hi, both included.
  std::int64_t between(std::int64_t lo, std::int64_t hi);
  bool chance(int percent) { return between(1, 100) <= percent; }

 private:
  std::uint64_t state_;
};

}  // namespace incorpora::scenario
