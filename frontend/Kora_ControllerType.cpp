/*
 * Keeps a steering-mode button in step with the stored setting. Check writes the setting and
 * messages the car, while OnFrame reads the setting back, so buttons for different modes need no
 * link to each other.
 */
#include "frontend/Kora_ControllerType.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ControllerType);
KORA_UI_ACTION(Kora_ControllerType, Check);

namespace {
constexpr const char* kKey = "ControllerType";  // 0 buttons, 1 tilt
}

void Kora_ControllerType::Fields(FieldVisitor& f, Kora_ControllerType& c) {
    f("_controllerType", c._controllerType);
    f("enabledTexture", c.enabledTexture);
}

void Kora_ControllerType::OnCreated() {
    sprite = GetComponent<Image>();
    // Taken before OnFrame can swap the picture, or the original sprite would be lost.
    if (sprite) defaultTexture = sprite->sprite;
}

void Kora_ControllerType::Check() {
    const bool tilt = _controllerType == controllerType::accelerometer;
    // Stored first, so the choice is kept even when there is no car to tell.
    StoredSettings::Current().SetInt(kKey, tilt ? 1 : 0);
    if (SceneObject* car = GetWorld().FindWithTag("Player"))
        car->SendMessage(tilt ? "EnableAccelerometer" : "DisableAccelerometer");
}

void Kora_ControllerType::OnFrame() {
    Image* image = sprite.Get();
    if (!image) return;
    // With nothing stored the mode is 0, so the keypad button shows as chosen.
    const int stored = StoredSettings::Current().GetInt(kKey, 0);
    if (stored != 0 && stored != 1) return;  // an unknown mode leaves the picture alone
    const bool mine = stored == static_cast<int>(_controllerType);
    const std::string& wanted = mine ? enabledTexture : defaultTexture;
    if (image->sprite != wanted) image->sprite = wanted;
}

}  // namespace kora
