#pragma once
// The low-quality button's icon: on while the engine's quality level is 0.

#include "frontend/SettingIcon.h"

namespace kora {

class Kora_GraphicsLow : public SettingIcon {
public:
    static void Fields(FieldVisitor& f, Kora_GraphicsLow& c) { IconFields(f, c); }

protected:
    bool IsOn() const override;
};

}  // namespace kora
