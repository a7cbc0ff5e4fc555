/*
 * Scrolls two nested label copies by moving only the leader; the trailing copy is its child and is
 * carried along. SetCopies, or AdoptOwnCopies for a copied component, fills Text, and
 * ResetPosition lays the pair out. Update then resets the pair after a disable or a width change,
 * swaps the roles once the leader has scrolled out, and advances the leader. The order in Text
 * mirrors the parent-child nesting, so both must change together.
 */
#include "ThirdParty/UIKitExtensions/LabelFlow.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/UIKit/UILabel.h"

void LabelFlow::Install() {
    UILabelMarquee::factory() = [](Engine::GameObject* panel) -> UILabelMarquee* {
        return panel->AddComponent<LabelFlow>();
    };
}

// Text is left out because its references point at the original's transforms; mAdoptCopies makes
// the first Update look for the pair below this object instead.
LabelFlow::LabelFlow(const LabelFlow& other)
    : UILabelMarquee(other),
      ScrollSpeed(other.ScrollSpeed),
      WGap(other.WGap),
      fWidth(other.fWidth),
      OriPos(other.OriPos),
      IsActive(other.IsActive),
      fTime(other.fTime),
      mAdoptCopies(true) {}

void LabelFlow::AdoptOwnCopies() {
    // Cleared before the search, so the search runs once even when it finds no pair.
    mAdoptCopies = false;
    const auto labelled = [](const Engine::Transform* parent) -> Engine::Transform* {
        for (Engine::Transform* child : parent->children()) {
            if (child->gameObject()->GetComponent<UILabel>() != nullptr) return child;
        }
        return nullptr;
    };
    Engine::Transform* lead = labelled(transform());
    Engine::Transform* trail = lead != nullptr ? labelled(lead) : nullptr;
    if (trail == nullptr) return;
    Text.clear();
    Text.emplace_back(lead);
    Text.emplace_back(trail);
}

bool LabelFlow::Copies(Engine::Transform*& lead, Engine::Transform*& trail) const {
    if (Text.size() < 2) return false;
    lead = Text[0].get();
    trail = Text[1].get();
    return lead != nullptr && trail != nullptr;
}

float LabelFlow::WidthOf(const Engine::Transform* copy) {
    const auto* widget = copy->gameObject()->GetComponent<UIWidget>();
    return widget != nullptr ? static_cast<float>(widget->width()) : 0.0f;
}

void LabelFlow::SetParent(Engine::Transform* Parent, Engine::Transform* Child) {
    if (Child == nullptr) return;
    Child->SetParent(Parent, false);
    Child->SetLocalScale(Engine::Vector3::one());
    Child->SetLocalEulerAngles(Engine::Vector3());
    Child->SetLocalPosition(Engine::Vector3());
}

void LabelFlow::SetParent(Engine::GameObject* Parent, Engine::GameObject* Child) {
    if (Child == nullptr) return;
    SetParent(Parent != nullptr ? Parent->transform() : nullptr, Child->transform());
}

void LabelFlow::ResetPosition() {
    Engine::Transform* lead = nullptr;
    Engine::Transform* trail = nullptr;
    if (!Copies(lead, trail)) return;
    lead->SetLocalPosition(OriPos);
    // The trailing copy is the leader's child, so its offset is counted from the leader.
    trail->SetLocalPosition(Engine::Vector3(WidthOf(lead) + WGap, 0, 0));
    IsActive = true;
}

// Only the clone receives the text here. If the leader's width changes as a result, the next
// Update sees that it differs from fWidth and resets the pair.
void LabelFlow::ChangeText(const std::string& text) {
    for (const auto& ref : Text) {
        Engine::Transform* copy = ref.get();
        if (copy == nullptr || copy->gameObject()->name().find("Clone") == std::string::npos) continue;
        if (auto* label = copy->gameObject()->GetComponent<UILabel>()) label->SetTextAlone(text);
    }
    for (const auto& ref : Text) {
        Engine::Transform* copy = ref.get();
        if (copy == nullptr) continue;
        if (auto* label = copy->gameObject()->GetComponent<UILabel>()) label->MakePixelPerfect();
    }
}

void LabelFlow::SetCopies(Engine::Transform* lead, Engine::Transform* trail, float width) {
    Text.clear();
    Text.emplace_back(lead);
    Text.emplace_back(trail);
    // Update compares this with the leader's actual width, so a differing value leads to one more
    // reset on the next frame.
    fWidth = width;
    ResetPosition();
}

std::vector<Engine::Transform*> LabelFlow::copies() const {
    std::vector<Engine::Transform*> live;
    for (const auto& ref : Text) {
        if (Engine::Transform* copy = ref.get()) live.push_back(copy);
    }
    return live;
}

void LabelFlow::Update() {
    if (mAdoptCopies) AdoptOwnCopies();
    Engine::Transform* lead = nullptr;
    Engine::Transform* trail = nullptr;
    if (!Copies(lead, trail)) return;
    const float dt = static_cast<float>(Engine::Time::deltaTime());
    if (!IsActive) ResetPosition();
    if (fWidth != WidthOf(lead)) {
        fWidth = WidthOf(lead);
        ResetPosition();
    }
    fTime += dt;
    // fTime is not set back by a reset, so this wait applies once and not after each disable or
    // text change.
    if (fTime < 0.01f) return;

    const float leadWidth = WidthOf(lead);
    if (lead->localPosition().x <= -OriPos.x - leadWidth - WGap) {
        // The leader's place and parent are read first because SetParent zeroes the local position
        // and changes the parent. The trailing copy must leave the leader before the leader goes
        // below it, or each would be the other's parent.
        const Engine::Vector3 place = lead->localPosition();
        Engine::Transform* panel = lead->parent();
        // The trailing copy stays where it has got to, now as a child of the panel, and leads.
        SetParent(panel, trail);
        // With a width of 200, a gap of 40 and the leader at -241, the trailing copy lands at -241
        // + 40 + 200 = -1, where it already appeared, so no jump shows.
        trail->SetLocalPosition(Engine::Vector3(place.x + WGap + leadWidth, place.y, place.z));
        Text.erase(Text.begin());
        Text.emplace_back(lead);
        SetParent(trail, lead);
        lead->SetLocalPosition(Engine::Vector3(WGap + WidthOf(trail), 0, 0));
        // The step below then moves the new leader within this same frame.
        std::swap(lead, trail);
    }
    Engine::Vector3 position = lead->localPosition();
    position.x -= ScrollSpeed * dt;
    lead->SetLocalPosition(position);
}

// Positions stay as they are here; the first Update after enabling finds the flag down and calls
// ResetPosition.
void LabelFlow::OnDisable() { IsActive = false; }
