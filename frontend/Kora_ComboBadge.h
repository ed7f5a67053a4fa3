#pragma once
// The near-miss combo on the HUD: a star badge with "x3" while the player's car strings near
// misses together (two or more within the combo window), hidden otherwise. The count is read from
// the play's player handler every frame.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;
class Text;

class Kora_ComboBadge : public Component {
public:
    Handle<SceneObject> badge;  // shown while the combo is at least minimumCombo
    Handle<Text> label;         // "x3"
    int minimumCombo = 2;
    int shownCombo = 0;         // last combo shown (0: hidden)

    static void Fields(FieldVisitor& f, Kora_ComboBadge& c);

    // Shows `combo` (hides the badge below minimumCombo).
    void Show(int combo);
    void OnStart() override { Show(0); }
    void OnFrame() override;
};

}  // namespace kora
