/*
 * Keeps one process-wide list of handler functions and calls them in order when an atlas is
 * requested by tag.
 */
#include "platform/engine/SpriteAtlasManager.h"

#include <algorithm>
#include <vector>

#include "platform/engine/EngineInternal.h"

namespace Engine {
namespace {
std::vector<SpriteAtlasManager::AtlasRequestHandler>& Handlers() {
    static std::vector<SpriteAtlasManager::AtlasRequestHandler> h;
    return h;
}
}  // namespace

void SpriteAtlasManager::AddAtlasRequested(AtlasRequestHandler handler) {
    if (handler) Handlers().push_back(handler);
}

void SpriteAtlasManager::RemoveAtlasRequested(AtlasRequestHandler handler) {
    auto& h = Handlers();
    auto it = std::find(h.rbegin(), h.rend(), handler);
    // base() of a reverse iterator points one past its element, so it is advanced first: in A, B,
    // A this erases the final A.
    if (it != h.rend()) h.erase(std::next(it).base());
}

std::size_t SpriteAtlasManager::atlasRequestedCount() { return Handlers().size(); }

bool SpriteAtlasManager::RequestAtlas(const std::string& tag, const Answer& answer) {
    // Iterates a copy, so handlers may add or remove handlers while they run.
    auto list = Handlers();
    for (auto h : list) detail::Guard([&] { h(tag, answer); });
    return !list.empty();
}

void SpriteAtlasManager::ResetForTests() { Handlers().clear(); }

}  // namespace Engine
