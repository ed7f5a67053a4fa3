#pragma once
// The game's look, in one place: one accent colour for everything that can be pressed, dark
// translucent panels, white text with a dark outline over the 3D view. Code-built UI, the immediate-
// mode GUI and the procedural sprites use these; scene files write the same values as hex colours.

#include "platform/core/Math.h"

namespace kora::UiStyle {

constexpr Color kAccent{1.0f, 0.55f, 0.08f, 1};          // #FF8C14, buttons, slider fills, toggles
constexpr Color kAccentPressed{0.82f, 0.42f, 0.04f, 1};  // the accent while held
constexpr Color kPanelFill{0.05f, 0.06f, 0.08f, 0.78f};  // #0D0F14C7, rounded panels
constexpr Color kText{1, 1, 1, 1};
constexpr Color kTextOutline{0, 0, 0, 0.85f};
constexpr Color kDisabled{0.55f, 0.55f, 0.58f, 0.6f};

constexpr float kReferenceWidth = 1280;   // canvas units of the landscape phone layout
constexpr float kReferenceHeight = 720;
constexpr float kSafeMargin = 32;         // canvas units kept clear along every screen edge
constexpr float kCornerRadius = 16;       // RoundedPanel corners at border scale 1

}  // namespace kora::UiStyle
