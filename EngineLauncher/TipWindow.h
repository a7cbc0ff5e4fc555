#pragma once

// The launcher's tip window: a text with either the confirm button alone or the first and second
// buttons, each with its caption, and the actions the buttons run. A click runs the stored action
// and leaves the window and the actions alone; each action decides whether the tip goes.
//
//   TipWindow tip;
//   tip.ShowDouble(scene, "Leave the game?", "Yes", "No", onYes, onNo, missing);
//   tip.ClickFirst();        // runs onYes
//
// Main thread.

#include <functional>
#include <string>

#include "EngineLauncher/MissingSceneObjects.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"

class TipWindow {
public:
    // The scene's pieces of the window (goTip, lblTip, btnTipConfirm, btnTipYES, btnTipNO).
    struct Scene {
        Engine::WeakRef<Engine::GameObject> window;
        Engine::WeakRef<UILabel> content;
        Engine::WeakRef<UIButton> confirm;
        Engine::WeakRef<UIButton> first;
        Engine::WeakRef<UIButton> second;
    };

    // The one-button layout; the second action is dropped.
    void ShowSingle(const Scene& scene, const std::string& content, const std::string& caption,
                    std::function<void()> action, MissingSceneObjects& missing);
    // The two-button layout.
    void ShowDouble(const Scene& scene, const std::string& content, const std::string& firstCaption,
                    const std::string& secondCaption, std::function<void()> firstAction,
                    std::function<void()> secondAction, MissingSceneObjects& missing);
    // Hides the window; the actions stay.
    static void Hide(const Scene& scene);

    // The confirm and first buttons run the first action, the second button the second one;
    // a button without an action does nothing.
    void ClickFirst() const;
    void ClickSecond() const;

    const std::function<void()>& firstAction() const { return first_; }
    const std::function<void()>& secondAction() const { return second_; }

private:
    static void ShowLayout(const Scene& scene, const std::string& content, bool twoButtons,
                           MissingSceneObjects& missing);
    static void ShowCaption(const Engine::WeakRef<UIButton>& button, const char* name, const std::string& text,
                            MissingSceneObjects& missing);

    std::function<void()> first_;
    std::function<void()> second_;
};
