#pragma once

// The kit tints widgets with the engine's colour; alpha is the widget's opacity.
//
//   Color effect(95 / 255.f, 164 / 255.f, 160 / 255.f, 1);
//   label->SetEffectColor(effect);

#include "Platform/Engine/Color.h"

using Color = Engine::Color;
