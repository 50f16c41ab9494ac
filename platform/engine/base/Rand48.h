#pragma once
#include <cstdint>

namespace engine {

// The 48-bit linear congruential generator with the C library's constants
// (a = 0x5DEECE66D, c = 0xB), so every platform draws the same sequence.
class Rand48 {
public:
    explicit Rand48(uint64_t seed = 0) { seed48(seed); }
    // Like srand48: the high 32 bits of the state are the seed, the low 16 are 0x330E.
    void seed48(uint64_t seed) { state_ = ((seed & 0xffffffffull) << 16) | 0x330Eull; }
    uint64_t state() const { return state_; }
    void setState(uint64_t s) { state_ = s & kMask; }
    // Like lrand48: a non-negative 31-bit integer.
    long nextLong() { return static_cast<long>(advance() >> 17); }
    // Like drand48: uniform in [0, 1).
    double nextDouble() { return static_cast<double>(advance()) / static_cast<double>(kMask + 1); }
    // Uniform integer in [lo, hi] (hi >= lo).
    int nextInt(int lo, int hi) { return lo + static_cast<int>(nextDouble() * (static_cast<double>(hi) - lo + 1)); }

    // The process-wide generator the C library would hold.
    static Rand48& global();

private:
    static constexpr uint64_t kMask = (1ull << 48) - 1;
    uint64_t advance() { return state_ = (state_ * 0x5DEECE66Dull + 0xBull) & kMask; }
    uint64_t state_ = 0;
};

}  // namespace engine
