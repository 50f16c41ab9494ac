#pragma once
#include <cstddef>
#include <vector>

// The receive buffer of a TCP Client: a fixed array holding the unread data at
// [position, position + length). Once the unread data reaches past 90% of the array it is
// moved to the start, so a packet may grow up to the whole array.
class NetBuffer {
public:
    explicit NetBuffer(int size) : bytes(static_cast<size_t>(size > 0 ? size : 1)) {}

    int capacity() const { return static_cast<int>(bytes.size()); }
    char* unread() { return bytes.data() + position; }
    int unreadLength() const { return length; }
    // Where the next receive goes and how much fits there.
    char* tail() { return bytes.data() + position + length; }
    int space() const { return capacity() - position - length; }
    void received(int n);
    void consume(int n);
    // The array is full of unread data: nothing more can arrive until it is consumed.
    bool full() const { return length >= capacity(); }

    int position = 0;
    int length = 0;

    // Moves the unread data to the start once it reaches past 90% of the array.
    void compact();

private:
    std::vector<char> bytes;
};
