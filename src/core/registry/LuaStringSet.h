#pragma once
// Process-wide string ids shared by both script states: every distinct string gets a stable
// id from 1 upward; an id is never handed out twice, also after its string was removed.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class LuaStringSet {
public:
    // The id of the text, registered with the next id when it is new.
    static int32_t GetIndex(std::string_view text);
    // The string of the id; nothing when the id is unknown or removed.
    static std::optional<std::string> GetStr(int32_t id);
    // Removes the text and its id; nothing when it is not registered.
    static void RemoveStr(std::string_view text);

private:
    struct Fields {
        std::map<std::string, int32_t, std::less<>> s2i;
        std::map<int32_t, std::string> i2s;
        int32_t index = 0;
        std::mutex Locker;  // guards the three fields above
    };
    static Fields& State();
};
