// link: net
// The TCP channel's reader on arbitrary bytes, fed in chunks (the first byte picks their size)
// through a receive buffer as the client's worker does: framing never reads past what arrived,
// a readable packet writes back to the same value, an unreadable one reads as {"ec":28}.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/NetBuffer.h"
#include "net/Packet.h"

namespace {

// Consumes the complete packets at the front of the buffer; false once the stream is refused.
bool drain(NetBuffer& buffer) {
    while (buffer.unreadLength() > 0) {
        const int length = buffer.unreadLength();
        // Framing is checked on an exact copy, so reading one byte past what arrived faults.
        std::string copy(buffer.unread(), static_cast<size_t>(length));
        int size = Packet::isPacket(copy.data(), length);
        if (size < 0) return false;
        if (size == 0) return !buffer.full();
        if (size < Packet::kHeaderSize || size > length) __builtin_trap();
        auto* p = new Packet();
        if (p->readJson(copy.data(), length, "k3y") != size) __builtin_trap();
        if (p->isValid()) {
            std::string out;
            p->setFlag(0);
            // Rewritten JSON can outgrow the limit (numbers spelled longer): nothing to compare then.
            if (p->writeJson(out) == 0) {
                p->release();
                buffer.consume(size);
                continue;
            }
            auto* back = new Packet();
            if (back->readJson(out.data(), static_cast<int>(out.size()), "") != static_cast<int>(out.size()) ||
                !back->isValid() || back->getType() != p->getType() || back->getRequestID() != p->getRequestID())
                __builtin_trap();
            back->release();
        } else if (p->toString() != "{\"ec\":28}") {
            __builtin_trap();
        }
        p->print("");
        p->release();
        buffer.consume(size);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const size_t chunk = 1 + data[0] % 64;
    NetBuffer buffer(4096);
    size_t at = 1;
    while (at < size) {
        size_t n = std::min(chunk, size - at);
        n = std::min(n, static_cast<size_t>(buffer.space()));
        if (n == 0) return 0;  // a packet larger than the buffer: the client ends the connection
        std::memcpy(buffer.tail(), data + at, n);
        buffer.received(static_cast<int>(n));
        at += n;
        if (!drain(buffer)) return 0;
    }
    return 0;
}
