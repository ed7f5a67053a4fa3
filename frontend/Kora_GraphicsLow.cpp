/*
 * IsOn compares the engine's live level with 0 and keeps no state of its own.
 */
#include "frontend/Kora_GraphicsLow.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/QualitySettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_GraphicsLow);

bool Kora_GraphicsLow::IsOn() const { return QualitySettings::GetQualityLevel() == 0; }

}  // namespace kora
