#pragma once
// The splash scene's component: scales a full-screen sprite to the main camera's view, fades
// it in, starts loading the next scene, holds it, and fades it out over the new scene. It and
// its sprite survive the scene load.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Renderer.h"

class SplashScreenScript : public Engine::Behaviour {
public:
    enum class State { SceneByIndex = 0, SceneByName = 1 };
    enum class Step { None, FadeIn, Stay, FadeOut };

    // The reference size of the splash art, in world units.
    static constexpr float kArtWidth = 19.2f;
    static constexpr float kArtHeight = 10.8f;

    static inline std::weak_ptr<SplashScreenScript> Instance;

    float startTime = 0.1f;
    float fadeInDuration = 1;
    float stayDuration = 1;
    float fadeOutDuration = 1;
    bool scaleToFill = false;
    State sceneFormat = State::SceneByIndex;
    std::string sceneName;
    int sceneIndex = 0;
    int state = 0;  // 0 fading in, 1 staying, 2 fading out, 3 done
    float timer = 0;
    std::shared_ptr<Engine::SpriteRenderer> spRend;
    Step handler = Step::None;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Run();
    void FadeIn();
    void Stay();
    void FadeOut();
    void LoadNextScene();
    void SetAlpha(float a);
};
