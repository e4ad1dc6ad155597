#pragma once
// A packer: builds and cuts the frames a connection sends and receives. Results go to the
// caller's handler, synchronously, on the caller's thread.
#include <functional>

#include "net/ByteArray.h"
#include "net/Bytes.h"

namespace Pelorin {

class IPackage {
public:
    using Handler = std::function<void(const Bytes&)>;

    virtual ~IPackage() = default;
    virtual void Unpack(IByteArray& source, const Handler& unpackedHandler) = 0;
    virtual void Pack(const Bytes& arr, IByteArray& source, const Handler& packedHandler) = 0;
};

}  // namespace Pelorin
