#pragma once
// Buttons and keys fed as presses and releases (tests and the player). A press or release fed
// between frames belongs to the next frame, one fed inside a frame to that frame: "went down"
// and "went up" hold for that one frame. Input's mouse-button queries see these presses too;
// touches are Input's. Main thread only.
#include <string>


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
    // Whether some key went down this frame.
    static bool AnyWentDown();
    static void Press(const std::string& key);
    static void Release(const std::string& key);
    static void ResetForTests();
};

}  // namespace Engine
