#pragma once
// A steering-mode button (buttons or tilt). Check() stores its mode as "ControllerType" and tells
// the player's car; every frame the button shows enabledTexture while its mode is the stored one.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Image;

class Kora_ControllerType : public Component {
public:
    enum class controllerType : int { keypad = 0, accelerometer = 1 };

    controllerType _controllerType = controllerType::keypad;
    std::string enabledTexture;  // sprite while this mode is the stored one
    std::string defaultTexture;  // the image's own sprite, taken at creation
    Handle<Image> sprite;        // this object's image, found at creation

    static void Fields(FieldVisitor& f, Kora_ControllerType& c);

    void Check();

    void OnCreated() override;
    void OnFrame() override;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Kora_ControllerType::controllerType, "keypad", "accelerometer");
