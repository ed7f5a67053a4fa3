/*
 * IsOn asks the engine for its current level on each call, so no copy can go stale.
 */
#include "frontend/Kora_GraphicsHigh.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/QualitySettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_GraphicsHigh);

bool Kora_GraphicsHigh::IsOn() const { return QualitySettings::GetQualityLevel() == 2; }

}  // namespace kora
