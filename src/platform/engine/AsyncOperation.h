#pragma once
// An operation that finishes later (asset unloading, loads, web requests); routines await it.

namespace Engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    // Polled by awaiting routines once per frame; subclasses may compute it.
    virtual bool isDone() const { return _done; }
    virtual float progress() const { return _done ? 1.0f : _progress; }

    void SetProgress(float p) { _progress = p < 0 ? 0 : (p > 1 ? 1 : p); }
    void Complete() { _done = true; }

private:
    bool _done = false;
    float _progress = 0;
};

}  // namespace Engine
