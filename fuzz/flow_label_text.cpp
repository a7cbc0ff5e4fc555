// Label texts in flow mode: a row of texts (split at NUL bytes) set one after another on a
// flow-mode label, a frame between them. Whatever the texts, there is at most one marquee panel;
// a label with no marquee keeps its size; inside a marquee both copies show the last text set and
// the leader never runs past the point where the copies change places.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/UIKit/Font.h"
#include "Platform/UIKit/UILabel.h"
#include "ThirdParty/UIKitExtensions/LabelFlow.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

std::vector<std::string> Texts(std::string_view input) {
    std::vector<std::string> texts;
    size_t start = 0;
    while (texts.size() < 8) {
        const size_t end = input.find('\0', start);
        texts.emplace_back(
            input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return texts;
}

int CountPanels() {
    int panels = 0;
    for (Engine::GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
        if (object->name() == "FlowTextPanel") ++panels;
    }
    return panels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    LabelFlow::Install();
    const auto font = std::make_shared<Font>("Body", 0.5);
    Engine::GameObject* window = Engine::GameObject::Create("Window");
    auto* label = Engine::GameObject::Create("Label", window)->AddComponent<UILabel>();
    label->SetTrueTypeFont(font);
    label->SetFontSize(20);
    label->SetRawPivot(UIWidget::Pivot::Left);
    label->SetDimensions(200, 30);
    label->SetOverflowMethod(UILabel::Overflow::FlowText);

    for (const std::string& text : Texts(Fuzz::AsText(data, size))) {
        label->SetText(text);
        env.Step();
        env.Step();

        const int panels = CountPanels();
        Fuzz::Check(panels <= 1, "more than one marquee panel");
        Fuzz::Check(label->text() == text, "the label does not hold the text set");
        if (panels == 0) {
            Fuzz::Check(label->width() == 200 && label->height() == 30,
                        "a label without a marquee changed size");
            continue;
        }
        Engine::Transform* parent = label->transform()->parent();
        Fuzz::Check(parent != nullptr, "a marquee label has no parent");
        auto* marquee = parent->gameObject()->GetComponent<LabelFlow>();
        if (marquee == nullptr && parent->parent() != nullptr)
            marquee = parent->parent()->gameObject()->GetComponent<LabelFlow>();
        Fuzz::Check(marquee != nullptr, "a marquee label is not under its marquee");
        const auto copies = marquee->copies();
        Fuzz::Check(copies.size() == 2, "a marquee lost a copy");
        for (Engine::Transform* copy : copies) {
            const auto* copyLabel = copy->gameObject()->GetComponent<UILabel>();
            Fuzz::Check(copyLabel != nullptr && copyLabel->text() == text, "the copies show different texts");
        }
        const double leaderX = copies[0]->localPosition().x;
        const auto* leader = copies[0]->gameObject()->GetComponent<UILabel>();
        Fuzz::Check(leaderX <= 0 && leaderX >= -(leader->width() + marquee->WGap) - marquee->ScrollSpeed,
                    "the leader left its track");
    }
    env.CheckNoExceptionLogged();
    return 0;
}
