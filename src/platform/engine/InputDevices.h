#pragma once
// Buttons, keys and touches as the stand-in is fed them (tests and the player). A press or
// release fed between frames belongs to the next frame, one fed inside a frame to that frame:
// "went down" and "went up" hold for that one frame. Main thread only.
#include <string>
#include <vector>

#include "platform/engine/MathTypes.h"

namespace Engine {

class PointerButtons {
public:
    // Button 0 is the primary one; 0..2 (others throw out_of_range).
    static bool Held(int button);
    static bool WentDown(int button);
    static bool WentUp(int button);
    static void Press(int button);
    static void Release(int button);
    static void ResetForTests();
};

class Keys {
public:
    // Keys by name ("a", "r", "space", ...); names are compared as given.
    static bool Held(const std::string& key);
    static bool WentDown(const std::string& key);
    static bool WentUp(const std::string& key);
    static void Press(const std::string& key);
    static void Release(const std::string& key);
    static void ResetForTests();
};

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // screen pixels, bottom-left origin
    TouchPhase phase = TouchPhase::Began;
};

class Touches {
public:
    static int count();
    // out_of_range outside 0..count-1.
    static Touch Get(int index);
    // The touches down now (at most 10 are kept).
    static void Set(std::vector<Touch> touches);
    static void ResetForTests();
};

}  // namespace Engine
