/*
 * Lets engine tests drive the frame loop and check the order in which components are called. A
 * test adds a Recorder to a scene object, runs frames through the fixture and compares the
 * journal's lines with the expected list. Recorders that share a journal write into one list,
 * which makes the order between components visible, and their tags tell them apart. The journal is
 * held by reference, so it has to outlive the callbacks of its recorders.
 */
#pragma once
// Shared fixture and a component that writes every moment it receives to a journal.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Time.h"

namespace EngineTest {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    void Clear() { lines.clear(); }
};

// Records "tag.Moment" for each moment; throwIn names a moment that throws after recording.
class Recorder : public Engine::Behaviour {
public:
    Recorder(Journal& j, std::string tag, std::string throwIn = {})
        : _j(j), _tag(std::move(tag)), _throwIn(std::move(throwIn)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }
    void OnFocus(bool f) override { Note(f ? "Focus(true)" : "Focus(false)"); }
    void OnQuit() override { Note("Quit"); }

    const std::string& tagName() const { return _tag; }

private:
    // The line is written before the throw, so a failing moment still shows in the journal. The
    // name has to match the recorded text exactly: "Pause(true)", not "OnPause".
    void Note(const std::string& moment) {
        _j.Add(_tag + "." + moment);
        if (moment == _throwIn) throw std::runtime_error(_tag + " failed in " + moment);
    }
    Journal& _j;
    std::string _tag;
    std::string _throwIn;
};

class EngineFixture : public ::testing::Test {
protected:
    // The default step of 0.02 s gives one fixed step per frame, which the expected call lists of
    // the loop tests count on.
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Engine::Loop::RunFrame(dt);
    }

    Engine::LogCapture log;  // quiet: nothing reaches standard error
    Journal j;
};

}  // namespace EngineTest
