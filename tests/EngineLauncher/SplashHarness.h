#pragma once

// The services harness (whose reset covers the launcher's own state too: the "platform started"
// flag of the splash, the native unpack library's cached entry) and a first scene "Boot" laid
// out as the app's: the splash object "CI" with its component, the splash root with two logos,
// and a plain launcher root.

#include <gtest/gtest.h>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/NativeUnpackLibrary.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/SpriteRenderer.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace TestSupport {

class SplashHarness : public ServicesHarness {
protected:
    // Which fields the scene fills in.
    struct Layout {
        bool ci = true;
        bool spr = true;
        bool spr2 = true;
        bool ready = true;
    };

    // The objects of the scene last built.
    struct Scene {
        Engine::WeakRef<Engine::GameObject> splash;
        Engine::WeakRef<Engine::SpriteRenderer> logo1;
        Engine::WeakRef<Engine::SpriteRenderer> logo2;
        Engine::WeakRef<Engine::GameObject> launcher;
        Engine::WeakRef<CI> component;
    };

    SplashHarness() { RegisterBoot(); }

    // Registers the scene "Boot" (again, after a test reset the process state itself).
    void RegisterBoot() {
        Engine::SceneManager::RegisterScene("Boot", [this] { Build(); });
    }

    void LoadBoot() { ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Boot")); }
    // Plays the splash to its end, so that a test whose point lies elsewhere leaves no routine
    // running.
    void FinishSplash() {
        EXPECT_TRUE(
            RunUntil([] { return Engine::RoutineScheduler::Instance().RunningCount() == 0; }, 100, 0.25));
    }

    Layout layout;
    Scene scene;

private:
    void Build() {
        auto* splash = Engine::GameObject::Create("Splash");
        auto* logo1 = Engine::GameObject::Create("Logo1", splash)->AddComponent<Engine::SpriteRenderer>();
        auto* logo2 = Engine::GameObject::Create("Logo2", splash)->AddComponent<Engine::SpriteRenderer>();
        auto* launcher = Engine::GameObject::Create("Launcher");
        // The splash object wakes only once its fields are filled, as a loaded scene does.
        auto* object = Engine::GameObject::Create(std::string(CI::kObjectName));
        object->SetActive(false);
        auto* component = object->AddComponent<CI>();
        if (layout.ci) component->ci = splash;
        if (layout.spr) component->spr = logo1;
        if (layout.spr2) component->spr2 = logo2;
        if (layout.ready) component->ready = launcher;
        scene = Scene{splash, logo1, logo2, launcher, component};
        object->SetActive(true);
    }
};

}  // namespace TestSupport
