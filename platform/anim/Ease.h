#pragma once
// Easing shapes shared by animation curves (per segment between two keys) and tweens (over the whole
// tween). Every shape maps 0 to 0 and 1 to 1; OutBack overshoots past 1 on the way.

#include "platform/core/Field.h"

namespace kora {

struct Ease {
    enum class Kind { Linear, In, Out, InOut, InCubic, OutCubic, InOutCubic, OutBack };
    // `t` is clamped to 0..1 first.
    static float Apply(Kind kind, float t);
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Ease::Kind, "linear", "easeIn", "easeOut", "easeInOut", "easeInCubic", "easeOutCubic",
                "easeInOutCubic", "easeOutBack");
