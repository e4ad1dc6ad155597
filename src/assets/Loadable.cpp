/*
 * Stamps an entry with the time its last reference goes and queues it for a delayed unload; Retain
 * clears the stamp.
 */
#include "assets/Loadable.h"

#include "assets/Asset.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Time.h"

float Loadable::WaitUnloadTime = 300;

void Loadable::Unload() {
    path.clear();
    unusedTime = InUse;
}

// InUse makes the difference hugely negative, so an entry still held fails the test.
bool Loadable::CanUnload() { return Engine::Time::realTime() - unusedTime > WaitUnloadTime; }

void Loadable::Retain() {
    unusedTime = InUse;
    refer.Retain();
}

void Loadable::Release() {
    if (refer.count <= 0) {
        Engine::PlatformLog::Error("refer.count <= 0 path:" + path);
        return;
    }
    refer.Release();
    if (refer.count <= 0) {
        unusedTime = Engine::Time::realTime();
        Asset::AddUnused(weak_from_this().lock());  // none for an entry no shared_ptr owns
    }
}
