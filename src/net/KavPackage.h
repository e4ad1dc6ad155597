#pragma once
// The game's packer. Every message travels in a length-prefixed frame (2-byte big-endian body
// length, then the body); the scripts put a command frame into the body (4-byte total length,
// 2-byte check value, 2-byte command id, 8-byte user id, payload; all big-endian).
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "net/IPackage.h"

namespace Pelorin {

class KavPackage : public IPackage {
public:
    using CommandHandler = std::function<void(int16_t cmdId, const std::optional<Bytes>& payload)>;

    // Script-visible statics; read by the threads that frame messages.
    static std::atomic<int32_t> HEADER_SIZE;
    static std::atomic<int64_t> userId;
    static std::atomic<int16_t> CHECK_SUM;

    // The longest body a length prefix carries.
    static constexpr int32_t MaxBodyLength = 32767;
    // The fixed size of a command frame's header fields.
    static constexpr int32_t CommandHeaderLength = 16;

    // Fails for a body longer than MaxBodyLength.
    void Pack(const Bytes& arr, IByteArray& source, const Handler& packedHandler) override;
    // Cuts every complete frame; an incomplete one stays in `source`. A length prefix of 0x8000
    // or more is a ProtocolError (the prefix stays in `source`).
    void Unpack(IByteArray& source, const Handler& unpackedHandler) override;

    // `arr` null: no payload.
    void Pack2(int16_t cmdId, const std::optional<Bytes>& arr, IByteArray& source, const Handler& packedHandler);
    // Cuts every complete command frame; the payload is null when the frame has none. A total
    // shorter than the header is a ProtocolError (the length stays in `source`).
    void Unpack2(IByteArray& source, const CommandHandler& unpackedHandler);
};

}  // namespace Pelorin
