#pragma once
// A scene component that fetches a URL's text and keeps a compact list cut from it in urlText.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class WebReuqest : public Engine::Behaviour {
public:
    // A fetch is for a short text: a longer reply, or one that takes longer, fails.
    static constexpr size_t kMaxReplyBytes = 4u << 20;
    static constexpr int kTimeoutSeconds = 60;

    std::string urlText;

    // Clears urlText and starts requestUrl(url) on this component.
    void StartRequestUrl(const std::string& url);
    // GET url; logs the reply (or the network error, time-out or over-long reply) and sets
    // urlText to its extraction.
    Engine::Routine requestUrl(std::string url);

    // "0" without "data"; else the text between the first "[" and the next "]", double quotes
    // removed and "},{" turned into ";"; "0" when that is empty or has no such brackets.
    static std::string UrlDataListText(std::string_view reply);
};
