/*
 * Holds the registered request handlers in a static list; a request passes its tag and answer
 * callback to each of them.
 */
#include "platform/engine/SpriteAtlasRequests.h"

#include <algorithm>
#include <vector>

#include "platform/engine/EngineInternal.h"

namespace Engine {
namespace {
std::vector<SpriteAtlasRequests::AtlasRequestHandler>& Handlers() {
    static std::vector<SpriteAtlasRequests::AtlasRequestHandler> h;
    return h;
}
}  // namespace

void SpriteAtlasRequests::AddAtlasRequested(AtlasRequestHandler handler) {
    if (handler) Handlers().push_back(handler);
}

void SpriteAtlasRequests::RemoveAtlasRequested(AtlasRequestHandler handler) {
    auto& h = Handlers();
    auto it = std::find(h.rbegin(), h.rend(), handler);
    // The search runs backwards; the step before base() turns the match into a forward iterator to
    // the same element.
    if (it != h.rend()) h.erase(std::next(it).base());
}

std::size_t SpriteAtlasRequests::atlasRequestedCount() { return Handlers().size(); }

bool SpriteAtlasRequests::RequestAtlas(const std::string& tag, const Answer& answer) {
    // The copy fixes who is called: one removed during the request still runs, one added waits for
    // the next.
    auto list = Handlers();
    for (auto h : list) detail::Guard([&] { h(tag, answer); });
    return !list.empty();
}

void SpriteAtlasRequests::ResetForTests() { Handlers().clear(); }

}  // namespace Engine
