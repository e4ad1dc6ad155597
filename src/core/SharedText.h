#pragma once
// A string that one thread may replace while others read it: every read gets a whole value.
#include <memory>
#include <string>

#include "platform/engine/SharedSlot.h"

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) : _text(std::make_shared<const std::string>(std::move(text))) {}

    std::string load() const {
        auto p = _text.load();
        return p ? *p : std::string();
    }
    void store(std::string text) { _text.store(std::make_shared<const std::string>(std::move(text))); }
    SharedText& operator=(std::string text) {
        store(std::move(text));
        return *this;
    }

private:
    Engine::SharedSlot<const std::string> _text;
};
