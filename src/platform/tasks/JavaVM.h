#pragma once
// The platform's Java VM as seen by native threads. There is no VM here: attaching and
// detaching only count, so tests can check that every thread that attached also detached.
namespace Engine::Tasks {

class JavaVM {
public:
    static void AttachCurrentThread();
    static void DetachCurrentThread();
    static int attachCount();
    static int detachCount();
    // Whether the calling thread is attached.
    static bool IsCurrentThreadAttached();
    static void ResetForTests();
};

}  // namespace Engine::Tasks
