/*
 * The stored number is the only state: Check writes it and IsOn reads it back.
 */
#include "frontend/Kora_GraphicsLensFlares.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_GraphicsLensFlares);
KORA_UI_ACTION(Kora_GraphicsLensFlares, Check);

void Kora_GraphicsLensFlares::Check() {
    StoredSettings& store = StoredSettings::Current();
    // An absent key reads as 1, so the first press stores 0; a stored 0 becomes 1.
    store.SetInt("LensFlares", store.GetInt("LensFlares", 1) == 0 ? 1 : 0);
}

bool Kora_GraphicsLensFlares::IsOn() const { return StoredSettings::Current().GetInt("LensFlares", 1) == 1; }

}  // namespace kora
