#pragma once
// The bone-update pass the skeleton components share: UpdateLocal, the world transforms, and,
// when UpdateWorld has subscribers, UpdateWorld and the world transforms again.
#include "platform/packages/skeletal/Skeleton.h"

namespace Engine::Skeletal {

template <class Hook, class Self>
void ComputeWorldWithHooks(Skeleton& skeleton, const Hook& local, const Hook& world, const Self& self) {
    if (local) local.Invoke(self);
    skeleton.ComputeWorld();
    if (world) {
        world.Invoke(self);
        skeleton.ComputeWorld();
    }
}

// The pass above, then UpdateComplete.
template <class Hook, class Self>
void UpdateBonesWithHooks(Skeleton& skeleton, const Hook& local, const Hook& world, const Hook& complete,
                          const Self& self) {
    ComputeWorldWithHooks(skeleton, local, world, self);
    if (complete) complete.Invoke(self);
}

}  // namespace Engine::Skeletal
