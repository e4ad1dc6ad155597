#include "core/behaviour/LuaBehaviour.h"

#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"

void LuaBehaviour::OnDestroy() {
    // Empty the events even when a handler fails; the failure still reaches the loop.
    struct Empty {
        LuaBehaviour* self;
        ~Empty() {
            self->OnStartEvent.Clear();
            self->OnEnableEvent.Clear();
            self->OnDisableEvent.Clear();
            self->OnDestroyEvent.Clear();
        }
    } empty{this};
    Raise(OnDestroyEvent);
}

void UnscaleTimeCom::Update() { Engine::Shader::SetGlobalFloat("_UnscaledTime", Engine::Time::realTime()); }
