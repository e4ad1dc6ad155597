/*
 * Keeps a short, mutex-guarded list of remembered tokens and replaces them in texts, and masks ids
 * without touching that list. The list is made on first use and never destroyed.
 */
#include "services/Secrets.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>
#include "platform/engine/ResetRegistry.h"

namespace Vantor::Sdk {
namespace {

constexpr size_t kMinLength = 8;
constexpr size_t kKept = 32;

struct State {
    std::mutex mutex;
    std::deque<std::string> secrets;
};
State& S() {
    static auto* s = new State;
    return *s;
}

}  // namespace

void Secrets::Remember(const std::string& secret) {
    if (secret.size() < kMinLength) return;
    std::lock_guard lock(S().mutex);
    auto& list = S().secrets;
    // A repeated token keeps its old place, so the oldest entry dropped at the limit is the one
    // first remembered longest ago.
    if (std::find(list.begin(), list.end(), secret) != list.end()) return;
    if (list.size() >= kKept) list.pop_front();
    list.push_back(secret);
}

std::string Secrets::Redact(std::string text) {
    std::lock_guard lock(S().mutex);
    // Longest first, so a token that holds another is hidden whole.
    std::vector<const std::string*> order;
    for (auto& s : S().secrets) order.push_back(&s);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->size() > b->size(); });
    static const std::string kHidden = "[hidden]";
    for (auto* s : order) {
        // The search resumes after the inserted marker, so a token that occurs within "[hidden]"
        // can't match it again and loop forever.
        for (size_t at = text.find(*s); at != std::string::npos; at = text.find(*s, at + kHidden.size()))
            text.replace(at, s->size(), kHidden);
    }
    return text;
}

std::string Secrets::Mask(const std::string& id) {
    if (id.size() <= 4) return "****";
    // 10 characters give 6 stars and the last 4; 50 give 32 stars, not 46.
    size_t stars = std::min<size_t>(id.size() - 4, 32);
    return std::string(stars, '*') + id.substr(id.size() - 4);
}

void Secrets::ResetForTests() {
    std::lock_guard lock(S().mutex);
    S().secrets.clear();
}

}  // namespace Vantor::Sdk

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Vantor::Sdk::Secrets", Engine::ResetRegistry::Stage::System, &Vantor::Sdk::Secrets::ResetForTests);
}  // namespace
