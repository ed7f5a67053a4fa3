/*
 * Polls the keyboard each frame and turns a press of a bound pause key into one step back in the
 * in-game menu, if that menu exists.
 */
#include "frontend/Kora_PauseKey.h"

#include <string>
#include <vector>

#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_PauseKey);

bool Kora_PauseKey::PausePressed() const {
    static const std::vector<std::string> defaults = {"Escape", "P"};
    const auto& bindings = GetWorld().settings.inputBindings;
    auto it = bindings.find("Pause");
    // A project binding replaces both defaults, even with an empty list. Entries that start with
    // "axis:" are passed over.
    for (const std::string& key : it == bindings.end() ? defaults : it->second)
        if (key.rfind("axis:", 0) != 0 && GetWorld().input.GetKeyDown(key)) return true;
    return false;
}

void Kora_PauseKey::OnFrame() {
    if (!PausePressed()) return;
    if (Kora_MenuHandlerGameplay* menu = Kora_MenuHandlerGameplay::Instance()) menu->Back();
}

}  // namespace kora
