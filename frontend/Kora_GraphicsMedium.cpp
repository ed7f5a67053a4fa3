/*
 * IsOn reads the engine's level afresh, so it follows a change made by another button.
 */
#include "frontend/Kora_GraphicsMedium.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/QualitySettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_GraphicsMedium);

bool Kora_GraphicsMedium::IsOn() const { return QualitySettings::GetQualityLevel() == 1; }

}  // namespace kora
