#pragma once
#include <cstddef>

// Outside JSON is parsed and written by recursive code: a text nesting deeper than a limit is
// refused before it gets there. This scan counts bracket nesting outside strings without
// recursing. Any thread.
namespace engine {

// The deepest nesting any reader of outside JSON accepts (the same as Obj's).
constexpr int kMaxJsonDepth = 512;

inline bool jsonNestingWithin(const char* p, size_t n, int limit = kMaxJsonDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < n; ++i) {
        char c = p[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace engine
