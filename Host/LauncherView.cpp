#include "Host/LauncherView.h"

#include "EngineLauncher/ready.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"

namespace Host {

namespace {

bool Shown(const Engine::GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

// A missing button, "txt" child or label gives an empty caption, which is printed as "[]".
std::string Caption(UIButton* button) {
    if (button == nullptr) return {};
    if (Engine::Transform* txt = button->transform()->Find("txt")) {
        if (auto* label = txt->gameObject()->GetComponent<UILabel>()) return label->text();
    }
    return {};
}

// A window's text and the caption of its button, as one line.
std::string WindowLine(const Engine::WeakRef<UILabel>& content, const Engine::WeakRef<UIButton>& button) {
    std::string line = content.get() != nullptr ? content->text() : std::string();
    if (UIButton* b = button.get(); b != nullptr && Shown(b->gameObject())) {
        if (!line.empty()) line += ' ';
        line += "[" + Caption(b) + "]";
    }
    return line;
}

void AddButton(const Engine::WeakRef<UIButton>& ref, std::vector<LauncherView::Button>& buttons) {
    UIButton* button = ref.get();
    if (button == nullptr || !Shown(button->gameObject())) return;
    buttons.push_back({Caption(button), ref});
}

}  // namespace

LauncherView LauncherView::Of(const ready& launcher) {
    LauncherView view;
    // The step text stays visible while the loading screen is hidden (during the download).
    if (UILabel* label = launcher.lblLoadingTip.get(); label != nullptr && Shown(label->gameObject())) {
        view.step = label->text();
        view.downloadPercent = UpdateRoad::DownloadShare(launcher.UpdateState());
    }
    Engine::GameObject* progress = launcher.goLoadingprogress.get();
    if (Shown(progress)) {
        if (auto* label = progress->GetComponent<UILabel>()) view.progress = label->text();
    }
    if (Shown(launcher.goMaintain.get())) {
        view.maintenance = WindowLine(launcher.lblMaintainContent, launcher.btnMaintainsYES);
    }
    if (Shown(launcher.goLoginBox.get())) {
        view.notice = WindowLine(launcher.lblLoginBoxContent, launcher.btnLoginBoxYES);
        if (UIButton* button = launcher.btnLoginBoxYES.get();
            button != nullptr && Shown(button->gameObject())) {
            view.noticeButton = {Caption(button), launcher.btnLoginBoxYES};
        }
    }
    if (Shown(launcher.goTip.get())) {
        view.tipShown = true;
        if (UILabel* label = launcher.lblTip.get()) view.tipText = label->text();
        AddButton(launcher.btnTipConfirm, view.buttons);
        AddButton(launcher.btnTipYES, view.buttons);
        AddButton(launcher.btnTipNO, view.buttons);
    } else {
        AddButton(launcher.btnEnterGame, view.buttons);
        AddButton(launcher.btnFixClient, view.buttons);
        view.tipShown = !view.buttons.empty();
        view.repairButtons = view.tipShown;
    }
    view.updateFailed = launcher.UpdateState().step == UpdateRoad::Step::Failed;
    return view;
}

std::string LauncherView::TipLine() const {
    std::string line = tipText;
    for (const Button& button : buttons) {
        if (!line.empty()) line += ' ';
        line += "[" + button.caption + "]";
    }
    return line;
}

}  // namespace Host
