/*
 * Deactivates the component's own object on a click, so showing the button again is up to other
 * code.
 */
#include "gameplay/Kora_ButtonSkip.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ButtonSkip);
KORA_UI_ACTION(Kora_ButtonSkip, OnClick);

void Kora_ButtonSkip::OnClick() { Owner().SetActive(false); }

}  // namespace kora
