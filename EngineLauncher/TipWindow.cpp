#include "EngineLauncher/TipWindow.h"

void TipWindow::ShowLayout(const Scene& scene, const std::string& content, bool twoButtons,
                           MissingSceneObjects& missing) {
    if (auto* window = scene.window.get()) {
        window->SetActive(true);
    } else {
        missing.Report("goTip");
    }
    if (auto* label = scene.content.get()) {
        label->SetText(content);
    } else {
        missing.Report("lblTip");
    }
    // A missing button was reported when the launcher woke.
    if (auto* button = scene.confirm.get()) button->gameObject()->SetActive(!twoButtons);
    if (auto* button = scene.first.get()) button->gameObject()->SetActive(twoButtons);
    if (auto* button = scene.second.get()) button->gameObject()->SetActive(twoButtons);
}

void TipWindow::ShowCaption(const Engine::WeakRef<UIButton>& button, const char* name, const std::string& text,
                            MissingSceneObjects& missing) {
    if (!button) return;  // reported when the launcher woke
    if (UILabel* label = missing.ButtonLabel(button, name)) label->SetText(text);
}

void TipWindow::ShowSingle(const Scene& scene, const std::string& content, const std::string& caption,
                           std::function<void()> action, MissingSceneObjects& missing) {
    ShowLayout(scene, content, /*twoButtons=*/false, missing);
    ShowCaption(scene.confirm, "btnTipConfirm", caption, missing);
    first_ = std::move(action);
    second_ = nullptr;
}

void TipWindow::ShowDouble(const Scene& scene, const std::string& content, const std::string& firstCaption,
                           const std::string& secondCaption, std::function<void()> firstAction,
                           std::function<void()> secondAction, MissingSceneObjects& missing) {
    ShowLayout(scene, content, /*twoButtons=*/true, missing);
    ShowCaption(scene.first, "btnTipYES", firstCaption, missing);
    ShowCaption(scene.second, "btnTipNO", secondCaption, missing);
    first_ = std::move(firstAction);
    second_ = std::move(secondAction);
}

void TipWindow::Hide(const Scene& scene) {
    if (auto* window = scene.window.get()) window->SetActive(false);
}

// The action is copied before it runs, since it may store a new one (and so destroy itself).
void TipWindow::ClickFirst() const {
    if (auto action = first_) action();
}

void TipWindow::ClickSecond() const {
    if (auto action = second_) action();
}
