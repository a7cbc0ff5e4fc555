#pragma once

// The marquee of a flow-mode label: sits on the label's "FlowTextPanel" clipping object and
// scrolls the two copies of the label leftwards in an endless loop, `WGap` units apart.
//
// `Text`[0] leads; `Text`[1] is its child and trails it by the leader's width plus `WGap`. Each
// frame the leader moves left by `ScrollSpeed` * the scaled frame time (nothing moves in the
// first 0.01 s of the component's life). Once the leader has moved its whole width plus the gap
// out (its x at or below -width - WGap), the copies change places: the trailing copy becomes a
// child of the panel at the place it had reached, and the former leader trails it.
//
// A change of the leader's width (a new text) and a disable-enable of the object put both copies
// back at their rest positions.
//
// Install() once at start-up lets the kit build marquees for its flow-mode labels:
//
//   LabelFlow::Install();
//   label->SetOverflowMethod(UILabel::Overflow::FlowText);
//   label->SetText(longText);           // builds the panel when the text is wider than the label

#include <string>
#include <vector>

#include "Platform/Engine/Object.h"
#include "Platform/Engine/Vector3.h"
#include "Platform/UIKit/UILabelMarquee.h"

class LabelFlow : public UILabelMarquee {
public:
    LabelFlow() = default;
    // A copy (a copied window that holds a marquee) keeps the settings but not the copies of the
    // original: it takes the two copies below its own object at its first frame.
    LabelFlow(const LabelFlow& other);

    // Makes the kit add a LabelFlow to every marquee panel it builds.
    static void Install();

    float ScrollSpeed = 30;
    float WGap = 40;
    float fWidth = 0;
    // The two copies, leading first; a copy that was destroyed reads as empty.
    std::vector<Engine::WeakRef<Engine::Transform>> Text;

    // Puts the leader at its rest position and the trailing copy one width plus the gap behind
    // it, and lets the marquee move again.
    void ResetPosition() override;
    // Gives the text to the copy whose object name contains "Clone", then makes both copies
    // pixel-perfect.
    void ChangeText(const std::string& text);

    void SetCopies(Engine::Transform* lead, Engine::Transform* trail, float width) override;
    std::vector<Engine::Transform*> copies() const override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    // Both copies with their widgets, or false when one of them is gone.
    bool Copies(Engine::Transform*& lead, Engine::Transform*& trail) const;
    static float WidthOf(const Engine::Transform* copy);
    // The leading copy is the first child of this object that has a label, the trailing one the
    // first child of that with a label.
    void AdoptOwnCopies();
    static void SetParent(Engine::Transform* Parent, Engine::Transform* Child);
    static void SetParent(Engine::GameObject* Parent, Engine::GameObject* Child);

    Engine::Vector3 OriPos;
    bool IsActive = true;
    float fTime = 0;
    bool mAdoptCopies = false;
};
