#pragma once
#include <climits>

// Conversions of numbers that come from outside (files, the server, content): a value out of
// range saturates instead of being undefined behaviour, and NaN reads as 0. Any thread.
namespace engine {

inline int saturatingInt(double d) {
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

inline long long saturatingInt64(double d) {
    if (!(d == d)) return 0;
    if (d >= 9223372036854775807.0) return LLONG_MAX;
    if (d <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(d);
}

inline float saturatingFloat(double d) {
    if (d > 3.4028234663852886e38) return 3.4028234663852886e38f;
    if (d < -3.4028234663852886e38) return -3.4028234663852886e38f;
    return static_cast<float>(d);
}

inline int saturatingInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

// a + b, held at the ends of the long long range.
inline long long saturatingAdd(long long a, long long b) {
    long long r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? LLONG_MAX : LLONG_MIN;
    return r;
}

}  // namespace engine
