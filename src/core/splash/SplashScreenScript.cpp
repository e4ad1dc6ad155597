/*
 * Runs the splash as a small state machine on frame time. Awake sizes the sprite and makes it
 * outlast scene loads, Start arms the first step, and Update adds to the shared timer and runs the
 * current step. A step that ends the fade-in or the hold clears the timer, sets the next step and
 * calls it in the same frame.
 */
#include "core/splash/SplashScreenScript.h"

#include <algorithm>

#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/BuildScenes.h"
#include "platform/engine/Screen.h"
#include "platform/engine/StringFormat.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace {
void LogTime(const char* what) {
    Engine::PlatformLog::Info(what + Engine::FloatToString(Engine::Time::realTime()));
}
}  // namespace

void SplashScreenScript::Awake() {
    Instance = std::static_pointer_cast<SplashScreenScript>(shared_from_this());
    LogTime("Awake ");
    float a = 1, b = 1;
    if (auto camera = Engine::Camera::main()) {
        // The orthographic size is half the view height. A size of 5.4 on a 2400 x 1080 screen
        // gives a view of 24 x 10.8, so a is 1.25 and b is 1; without scaleToFill both become 1
        // and the art keeps its proportions.
        float height = 2 * camera->orthographicSize();
        float width = height / static_cast<float>(Engine::Screen::height()) * static_cast<float>(Engine::Screen::width());
        a = width / kArtWidth;
        b = height / kArtHeight;
        if (!scaleToFill) a = b = std::min(a, b);
    }
    Engine::SceneObject::SurviveSceneLoads(*sceneObject());
    if (spRend) {
        Engine::Vector3 s = transform()->localScale();
        spRend->transform()->SetLocalScale(Engine::Vector3(s.x * a, s.y * b, s.z));
        Engine::SceneObject::SurviveSceneLoads(*spRend->sceneObject());
    }
}

void SplashScreenScript::Start() {
    LogTime("updateFadeIn ");
    handler = Step::FadeIn;
}

void SplashScreenScript::Update() {
    // The frame that uses up the delay still returns, so the fade begins on the next update.
    if (startTime > 0) {
        startTime -= Engine::Time::deltaTime();
        return;
    }
    timer += Engine::Time::deltaTime();
    Run();
}

void SplashScreenScript::OnDestroy() {
    auto self = Instance.lock();
    // If a newer component has taken over Instance, this one must leave it alone.
    if (!self || self.get() == this) Instance.reset();
}

void SplashScreenScript::Run() {
    switch (handler) {
        case Step::FadeIn: FadeIn(); break;
        case Step::Stay: Stay(); break;
        case Step::FadeOut: FadeOut(); break;
        case Step::None: break;
    }
}

void SplashScreenScript::FadeIn() {
    if (timer < fadeInDuration) {
        SetAlpha(timer / fadeInDuration);
        return;
    }
    SetAlpha(1);
    state = 1;
    timer = 0;
    LoadNextScene();
    LogTime("updateStay ");
    handler = Step::Stay;
    Stay();
}

void SplashScreenScript::Stay() {
    // The strict comparison keeps even a zero stayDuration for one more frame, since FadeIn calls
    // this with the timer at 0.
    if (!(timer > stayDuration)) return;
    state = 2;
    timer = 0;
    LogTime("updateFadeOut ");
    handler = Step::FadeOut;
    FadeOut();
}

void SplashScreenScript::FadeOut() {
    if (timer < fadeOutDuration) {
        SetAlpha(1 - timer / fadeOutDuration);
        return;
    }
    SetAlpha(0);
    handler = Step::None;
    state = 3;
}

void SplashScreenScript::LoadNextScene() {
    LogTime("loadScene start ");
    if (sceneFormat == State::SceneByName) Engine::BuildScenes::LoadScene(sceneName);
    else Engine::BuildScenes::LoadScene(sceneIndex);
    LogTime("loadScene end ");
}

void SplashScreenScript::SetAlpha(float a) {
    if (!spRend) return;
    Engine::Color c = spRend->color();
    c.a = a;
    spRend->SetColor(c);
}
