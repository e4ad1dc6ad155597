/*
 * Builds and cuts two kinds of frame, passing the bytes through the caller's queue. Packing writes
 * the fields to the queue, reads the whole frame back and hands it to the handler. Unpacking loops
 * over the queue: it takes the length, puts it back at the front if the rest has not arrived, and
 * otherwise hands on the content. The statics shape command frames only and apply to all packers.
 */
#include "net/KavPackage.h"

#include <limits>
#include <string>

#include "net/NetError.h"

namespace Pelorin {

std::atomic<int32_t> KavPackage::HEADER_SIZE{16};
std::atomic<int64_t> KavPackage::userId{0};
std::atomic<int16_t> KavPackage::CHECK_SUM{100};

namespace {
// Sends the highest of the low width bytes first: 300 in 2 bytes gives 0x01, 0x2C.
void PutBig(Bytes& out, uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
uint64_t GetBig(const Bytes& in, size_t at, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | in[at + static_cast<size_t>(i)];
    return v;
}
}  // namespace

void KavPackage::Pack(const Bytes& arr, IByteArray& source, const Handler& packedHandler) {
    if (arr.size() > static_cast<size_t>(MaxBodyLength))
        throw Tavrel::Error("message too long: " + std::to_string(arr.size()) + " bytes (at most " +
                            std::to_string(MaxBodyLength) + ")");
    Bytes prefix;
    PutBig(prefix, arr.size(), 2);
    source.Write(prefix);
    source.Write(arr);
    // Reads back as many bytes as were just written, so the queue must be empty on entry for the
    // frame to be this message. A 300-byte body gives a 302-byte frame.
    Bytes frame = source.Read(static_cast<int32_t>(arr.size()) + 2);
    packedHandler(frame);
}

void KavPackage::Unpack(IByteArray& source, const Handler& unpackedHandler) {
    while (source.Length() >= 2) {
        Bytes prefix = source.Read(2);
        // The signed type turns prefixes from 0x8000 up into negative numbers, so the test below
        // enforces the same limit as MaxBodyLength. A prefix of 0 is valid and yields an empty
        // body.
        const auto length = static_cast<int16_t>(GetBig(prefix, 0, 2));
        if (length < 0) {
            source.Insert(0, prefix);
            throw ProtocolError("frame length out of range: " + std::to_string(static_cast<uint16_t>(length)));
        }
        if (source.Length() < length) {
            // With a prefix of 10 and only 6 bytes behind it, the prefix goes back so that the
            // next call starts at the frame's beginning again.
            source.Insert(0, prefix);
            return;
        }
        Bytes body = source.Read(length);
        unpackedHandler(body);
    }
}

void KavPackage::Pack2(int16_t cmdId, const std::optional<Bytes>& arr, IByteArray& source,
                       const Handler& packedHandler) {
    // A null and an empty payload give the same frame, with a total equal to HEADER_SIZE, and
    // Unpack2 reports both as null.
    const int64_t total = static_cast<int64_t>(HEADER_SIZE.load()) + (arr ? static_cast<int64_t>(arr->size()) : 0);
    if (total < CommandHeaderLength || total > std::numeric_limits<int32_t>::max())
        throw Tavrel::Error("command frame length out of range: " + std::to_string(total));
    // A HEADER_SIZE above the header's 16 bytes sizes a frame longer than what is built: fail
    // before anything is appended, so the queue stays as it was.
    const int64_t built = CommandHeaderLength + (arr ? static_cast<int64_t>(arr->size()) : 0);
    if (static_cast<int64_t>(source.Length()) + built < total)
        throw Tavrel::Error("command frame length " + std::to_string(total) + " is more than the " +
                            std::to_string(built) + " bytes built (HEADER_SIZE " + std::to_string(HEADER_SIZE.load()) +
                            ")");
    Bytes header;
    header.reserve(CommandHeaderLength);
    PutBig(header, static_cast<uint32_t>(total), 4);
    PutBig(header, static_cast<uint16_t>(CHECK_SUM.load()), 2);
    PutBig(header, static_cast<uint16_t>(cmdId), 2);
    PutBig(header, static_cast<uint64_t>(userId.load()), 8);
    source.Write(header);
    if (arr) source.Write(*arr);
    Bytes frame = source.Read(static_cast<int32_t>(total));
    packedHandler(frame);
}

void KavPackage::Unpack2(IByteArray& source, const CommandHandler& unpackedHandler) {
    while (source.Length() >= HEADER_SIZE.load()) {
        // Held in a local so that the range check and the payload length below agree even if a
        // script changes the static meanwhile.
        const int32_t headerSize = HEADER_SIZE.load();
        Bytes lengthBytes = source.Read(4);
        const auto total = static_cast<int32_t>(GetBig(lengthBytes, 0, 4));
        if (total < CommandHeaderLength || total < headerSize) {
            source.Insert(0, lengthBytes);
            throw ProtocolError("command frame length out of range: " + std::to_string(total));
        }
        // The total counts its own 4 bytes, which have already been taken from the queue.
        if (source.Length() < total - 4) {
            source.Insert(0, lengthBytes);
            return;
        }
        Bytes header = source.Read(CommandHeaderLength - 4);
        // The 12 bytes left of the header hold the check value at 0, the command id at 2 and the
        // user id at 4; only the command id is passed on.
        const auto cmdId = static_cast<int16_t>(GetBig(header, 2, 2));
        std::optional<Bytes> payload;
        // With a header size of 16, a total of 20 leaves 4 payload bytes.
        if (total != headerSize) payload = source.Read(total - headerSize);
        unpackedHandler(cmdId, payload);
    }
}

}  // namespace Pelorin
