#include "EngineLauncher/TimedWindow.h"

bool TimedWindow::Show(const Scene& scene, const std::string& content, const std::string& caption,
                       MissingSceneObjects& missing) const {
    Engine::GameObject* window = scene.window.get();
    if (window == nullptr) {
        missing.Report(names.window);
        return false;
    }
    window->SetActive(true);
    if (UILabel* label = scene.content.get()) {
        label->SetText(content);
    } else {
        missing.Report(names.content);
    }
    if (UIScrollView* view = scene.scrollView.get()) {
        view->ResetPosition();
    } else {
        missing.Report(names.scrollView);
    }
    if (UILabel* label = missing.ButtonLabel(scene.button, names.button)) label->SetText(caption);
    return true;
}

void TimedWindow::Hide(const Scene& scene) {
    if (Engine::GameObject* window = scene.window.get()) window->SetActive(false);
}
