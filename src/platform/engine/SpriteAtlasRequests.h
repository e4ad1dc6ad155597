#pragma once
// The engine's atlas request event.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/SpriteAtlas.h"

namespace Engine {

class SpriteAtlasRequests {
public:
    using Answer = std::function<void(std::shared_ptr<SpriteAtlas>)>;
    using AtlasRequestHandler = void (*)(const std::string& tag, const Answer& answer);

    // Handlers are kept in order; adding one twice makes it run twice, and removal takes
    // out the last registration of that function. Null is ignored.
    static void AddAtlasRequested(AtlasRequestHandler handler);
    static void RemoveAtlasRequested(AtlasRequestHandler handler);
    static std::size_t atlasRequestedCount();

    // Raises the event: each handler, in order, may call answer. A handler that throws is
    // logged as an exception and the rest still run. False when no handler is registered.
    static bool RequestAtlas(const std::string& tag, const Answer& answer);

    static void ResetForTests();
};

}  // namespace Engine
