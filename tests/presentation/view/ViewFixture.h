#pragma once
// A fresh engine scene with a 2D framework camera, and the statics of the view components reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/packages/camera2d/CameraCore2D.h"
#include "presentation/view/CameraAdapter.h"
#include "presentation/view/PositionFollower.h"
#include "presentation/view/UIFollower.h"

class ViewFixture : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Vantor::CameraAdapter::ScreenWidth = 0;
        Vantor::CameraAdapter::ScreenHeight = 0;
        Vantor::PositionFollower::AllObjects().clear();
        Vantor::UIFollower::All().clear();
        Engine::Camera::SetRenderFunction(nullptr);
    }
    void TearDown() override {
        Engine::Camera::SetRenderFunction(nullptr);
        EngineFixture::TearDown();
    }

    // An orthographic camera of half height `size` at (x, y, -10) with the framework's camera
    // component (woken with that size as its start size).
    static std::shared_ptr<Engine::Camera2D::CameraCore2D> MakeCamera2D(float size = 5, float x = 0, float y = 0) {
        auto go = Engine::SceneObject::New("MainCamera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({x, y, -10});
        auto cam = go->AddComponent<Engine::Camera>();
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(size);
        return go->AddComponent<Engine::Camera2D::CameraCore2D>();
    }
};
