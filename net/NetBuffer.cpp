// The receive buffer of a TCP Client.
#include "net/NetBuffer.h"

#include <cstring>

void NetBuffer::received(int n) {
    if (n <= 0) return;
    length += n;
    compact();
}

void NetBuffer::consume(int n) {
    if (n <= 0) return;
    if (n >= length) {
        position = length = 0;
        return;
    }
    position += n;
    length -= n;
    compact();
}

void NetBuffer::compact() {
    // With capacity 100 and position 60, length 30 stays put (900 <= 900) and length 31 moves. The
    // wide type keeps the products from overflowing.
    if (static_cast<long long>(position + length) * 10 <= static_cast<long long>(capacity()) * 9) return;
    // The two ranges may overlap, which memcpy does not allow.
    std::memmove(bytes.data(), bytes.data() + position, static_cast<size_t>(length));
    position = 0;
}
