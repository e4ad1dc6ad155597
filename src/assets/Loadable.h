#pragma once
// Reference-counted loadables: everything the asset cache loads, counts and unloads late.
#include <climits>
#include <memory>
#include <string>

// A holder count (the scripts may set it: it saturates at the int limits).
class Reference {
public:
    int count = 0;
    void Retain() {
        if (count < INT_MAX) ++count;
    }
    void Release() {
        if (count > INT_MIN) --count;
    }
    bool unused() const { return count < 1; }
};

class Loadable : public std::enable_shared_from_this<Loadable> {
public:
    // The largest float: the unused time of an entry in use.
    static constexpr float InUse = 3.40282347e38f;
    // Seconds an unreferenced entry waits before it may be unloaded (scripts may change it).
    static float WaitUnloadTime;

    Reference refer;
    // The asset path of an asset entry, the bundle name of a bundle.
    std::string path;
    // Real time since start-up at which the count last fell to zero; InUse otherwise.
    float unusedTime = InUse;

    virtual ~Loadable() = default;

    virtual void Load() {}
    // Forgets the path and the unused time.
    virtual void Unload();
    // Whether more than WaitUnloadTime seconds have passed since the count fell to zero.
    virtual bool CanUnload();

    void Retain();
    // Takes one reference; when none is left the entry joins the unload queue. Releasing
    // an entry that holds none logs an error and changes nothing.
    void Release();
    bool IsUsing() const { return refer.count > 0; }
};
