#pragma once
// The state that tests put back between cases. Each singleton with a ResetForTests joins where
// that function is defined, with a static ResetRegistry::Join beside it; the test programs'
// main runs ResetAll before and after every test. A reset joins only when its file is linked,
// which it is whenever its state can be used. Main thread only, outside a frame.
#include <string>
#include <vector>

namespace Engine {

class ResetRegistry {
public:
    // Resets run stage by stage, then by name within a stage.
    enum class Stage {
        Threads,   // waits for work other threads still do for the last test
        System,    // the subsystems' statics
        Platform,  // the stand-ins' settings and records
        Loop,      // the engine's objects and per-frame state (Loop::ResetForTests), last
    };

    struct Join {
        Join(const char* name, Stage stage, void (*reset)());
    };

    static void ResetAll();
    // The joined resets in the order ResetAll runs them.
    static std::vector<std::string> Names();
};

}  // namespace Engine
