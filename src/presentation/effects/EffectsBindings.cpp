/*
 * Publishes the effect components and the render types they use to Lua. RegisterEffectsBindings is
 * the entry point: it first requires the engine's scene and PNG bindings, then runs the three
 * groups in this file, starting with the render types. Names in quotes are what scripts see, so a
 * C++ member can be renamed as long as its string stays. Base classes bound here are registered
 * before the classes that name them, an order to keep when adding types.
 */
#include "presentation/effects/EffectsBindings.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EnginePngBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "presentation/effects/ImageEffects.h"
#include "presentation/effects/MaterialEffects.h"

using namespace Engine;
using namespace Engine::Lua;

namespace {

void RegisterRenderTypes(LuaEnv& env) {
    Class<ShaderProgram>(env, "Engine.ShaderProgram")
        .Base<Object>()
        .Static("Find", &ShaderProgram::Find)
        .Static("Register",
                [](const std::string& name, std::optional<bool> supported) {
                    // A script may leave the flag out, which registers the program as supported.
                    // An explicit false registers it as unsupported.
                    return ShaderProgram::Register(name, supported.value_or(true));
                })
        .Getter("isSupported", [](const ShaderProgram& s) { return s.isSupported(); });
    Class<Material>(env, "Engine.Material")
        .Base<Object>()
        .Constructor([](std::shared_ptr<ShaderProgram> shader) {
            // Refused before a material exists, so a script gets an error at the construction and
            // not at some later use.
            if (!shader) throw std::invalid_argument("Material: no shader program");
            return std::make_shared<Material>(shader);
        })
        .Getter("shader", [](const Material& m) { return m.shader(); })
        .Getter("hideFlags", [](const Material& m) { return m.hideFlags(); })
        .Method("SetFloat", [](Material* m, std::string n, float v) { m->SetFloat(n, v); })
        .Method("SetInt", [](Material* m, std::string n, int v) { m->SetInt(n, v); })
        .Method("SetColor", [](Material* m, std::string n, Color v) { m->SetColor(n, v); })
        .Method("GetFloat", [](const Material& m, std::string n) { return m.GetFloat(n); })
        .Method("GetInt", [](const Material& m, std::string n) { return m.GetInt(n); })
        .Method("GetColor", [](const Material& m, std::string n) { return m.GetColor(n); })
        .Method("HasProperty", [](const Material& m, std::string n) { return m.Has(n); });
    Class<MeshRenderer>(env, "Engine.MeshRenderer").Base<Renderer>();
    RegisterComponentType<MeshRenderer>(env);
    Class<ParticleSystem>(env, "Engine.ParticleSystem")
        .Base<Behaviour>()
        .Property("startColor", [](const ParticleSystem& p) { return p.startColor(); },
                  [](ParticleSystem* p, Color c) { p->SetStartColor(c); })
        .Getter("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); })
        .Method("Play", [](ParticleSystem* p) { p->Play(); })
        .Method("Stop", [](ParticleSystem* p) { p->Stop(); })
        .Method("SetMainColor", [](ParticleSystem* p, float r, float g, float b, float a) {
            // The same function is also bound as a static of ParticleSystemExtension below, so
            // scripts can call it on the system or pass the system as first argument. A change to
            // the argument list has to be made in both places.
            ParticleSystemExtension::SetMainColor(*p, r, g, b, a);
        });
    RegisterComponentType<ParticleSystem>(env);
}

void RegisterMaterialEffects(LuaEnv& env) {
    using SAH = Vantor::ShaderAnimHelper;
    // SetMaterialParams has two forms under one name: six arguments with separate colour channels,
    // or three with a Color. Component lists arrive as vectors by value, but their elements are
    // shared pointers, so the calls act on the script's own components.
    Class<SAH>(env, "Vantor.ShaderAnimHelper")
        .Static("SetMaterialParams",
                [](std::vector<std::shared_ptr<Component>> rs, int type, float r, float g, float b, float a) {
                    SAH::SetMaterialParams(rs, type, r, g, b, a);
                },
                [](std::vector<std::shared_ptr<Component>> rs, int type, Color c) { SAH::SetMaterialParams(rs, type, c); })
        .Static("ResetMaterial", [](std::vector<std::shared_ptr<Component>> rs, Color reset, Color base, Color overlay) {
            // The three colours have the same type, so the compiler cannot catch a swap: the order
            // is reset, base, overlay.
            SAH::ResetMaterial(rs, reset, base, overlay);
        });
    Class<ParticleSystemExtension>(env, "ParticleSystemExtension")
        .Static("SetMainColor", [](ParticleSystem* p, float r, float g, float b, float a) {
            // The call below dereferences the pointer, so a null system has to be stopped here.
            if (!p) throw std::invalid_argument("SetMainColor: no particle system");
            ParticleSystemExtension::SetMainColor(*p, r, g, b, a);
        });

    // Fields are bound by member pointer, so a script write changes the member itself and runs no
    // setter code. Anything that must react to a change needs a Property with its own functions,
    // as startColor has.
    Class<FlashComponent>(env, "FlashComponent")
        .Base<Behaviour>()
        .Field("flashColor", &FlashComponent::flashColor)
        .Field("flashCount", &FlashComponent::flashCount)
        .Field("intensity", &FlashComponent::intensity)
        .Field("interval", &FlashComponent::interval)
        .Field("renderer", &FlashComponent::renderer)
        .Method("Play", &FlashComponent::Play);
    RegisterComponentType<FlashComponent>(env);
    // DefaultFlashCount is a static field, so a script write to it is seen through all instances,
    // whereas flashCount belongs to one component.
    Class<HurtFlashEffect>(env, "HurtFlashEffect")
        .Base<Behaviour>()
        .StaticField("DefaultFlashCount", &HurtFlashEffect::DefaultFlashCount)
        .Field("flashCount", &HurtFlashEffect::flashCount)
        .Field("flashColor", &HurtFlashEffect::flashColor)
        .Field("interval", &HurtFlashEffect::interval)
        .Field("fillPhaseProperty", &HurtFlashEffect::fillPhaseProperty)
        .Field("fillColorProperty", &HurtFlashEffect::fillColorProperty)
        .Method("Flash", &HurtFlashEffect::Flash);
    RegisterComponentType<HurtFlashEffect>(env);
    Class<MeshObject>(env, "MeshObject").Base<Behaviour>().Field("MainTex", &MeshObject::MainTex);
    RegisterComponentType<MeshObject>(env);
}

void RegisterImageEffects(LuaEnv& env) {
    using PEB = Vantor::PostEffectsBase;
    // The static returns null for a missing or unsupported shader, the given material if it
    // already uses the shader, and a new material otherwise. Unlike the two effects derived from
    // it, this base gets no RegisterComponentType call.
    Class<PEB>(env, "Vantor.PostEffectsBase")
        .Base<Behaviour>()
        .Static("CheckShaderAndCreateMaterial", &PEB::CheckShaderAndCreateMaterial);
    using BW = Vantor::BlastWaveEffect;
    // The wave's progress is deliberately absent from the fields: it restarts in OnEnable and
    // advances in ProcessFrame. The bound values are read again for each processed frame, so
    // changes show while the wave runs.
    Class<BW>(env, "Vantor.BlastWaveEffect")
        .Base<PEB>()
        .Field("FocusX", &BW::FocusX)
        .Field("FocusY", &BW::FocusY)
        .Field("Width", &BW::Width)
        .Field("Intensity", &BW::Intensity)
        .Field("Speed", &BW::Speed);
    RegisterComponentType<BW>(env);
    using FMB = Vantor::FocusMotionBlurEffect;
    Class<FMB>(env, "Vantor.FocusMotionBlurEffect")
        .Base<PEB>()
        .Field("FocusX", &FMB::FocusX)
        .Field("FocusY", &FMB::FocusY)
        .Field("FocusSize", &FMB::FocusSize)
        .Field("Speed", &FMB::Speed)
        .Field("SampleTimes", &FMB::SampleTimes);
    RegisterComponentType<FMB>(env);
    using OS = OutlineSystem;
    // outline1Size, outline2Size and nothingSize are writable, but DrawOutlineRT recomputes them
    // from their Min and Max fields, so scripts should tune those. The render textures are
    // read-only because MakeTargets creates and replaces them. A new outlineUpscale takes effect
    // only when the targets are next rebuilt; writing a differing prevSize forces that in the next
    // DrawOutlineRT. ScreenDimension is static in C++ but bound as a method that ignores its
    // instance.
    Class<OS>(env, "OutlineSystem")
        .Base<Behaviour>()
        .Field("isPlayer", &OS::isPlayer)
        .Field("isLight", &OS::isLight)
        .Field("outlineStrength", &OS::outlineStrength)
        .Field("outlineLayer", &OS::outlineLayer)
        .Field("downsampleAmount", &OS::downsampleAmount)
        .Field("outlineColor1", &OS::outlineColor1)
        .Field("outlineColor2", &OS::outlineColor2)
        .Field("Outline1MaxSize", &OS::Outline1MaxSize)
        .Field("Outline1MinSize", &OS::Outline1MinSize)
        .Field("outline1Size", &OS::outline1Size)
        .Field("Outline2MaxSize", &OS::Outline2MaxSize)
        .Field("Outline2MinSize", &OS::Outline2MinSize)
        .Field("outline2Size", &OS::outline2Size)
        .Field("maxNothingSize", &OS::maxNothingSize)
        .Field("minNothingSize", &OS::minNothingSize)
        .Field("nothingSize", &OS::nothingSize)
        .Field("outlineIterations", &OS::outlineIterations)
        .Field("outlineUpscale", &OS::outlineUpscale)
        .Field("mainCamera", &OS::mainCamera)
        .Field("blurMaterial", &OS::blurMaterial)
        .Field("outlineMaterial", &OS::outlineMaterial)
        .Field("prevSize", &OS::prevSize)
        .ReadOnlyField("renTexInput", &OS::renTexInput)
        .ReadOnlyField("renTexRecolor", &OS::renTexRecolor)
        .ReadOnlyField("renTexRecolor2", &OS::renTexRecolor2)
        .Method("DrawOutlineRT", &OS::DrawOutlineRT)
        .Method("ScreenDimension", [](const OS&) { return OS::ScreenDimension(); });
    RegisterComponentType<OS>(env);
}

}  // namespace

void RegisterEffectsBindings(LuaEnv& env) {
    // Object, Behaviour and Renderer are used as bases but not bound in this file, so the sets
    // this one builds on come first. Require skips a set the state already has.
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterEnginePngBindings);
    // The three groups run unconditionally on each call; a binding set that builds on this one can
    // name it through Require, as done above.
    RegisterRenderTypes(env);
    RegisterMaterialEffects(env);
    RegisterImageEffects(env);
}
