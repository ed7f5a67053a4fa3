/*
 * Resolves a slash-separated path by going through the world's roots itself, then activates the
 * object it finds. EnableMenu() is registered as a UI action and takes that path as its argument.
 */
#include "gadgets/Temp.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Temp);
KORA_UI_ACTION(Temp, EnableMenu);

namespace {
// World::Find sees active objects only; a panel to show is usually hidden.
SceneObject* FindEvenHidden(World& world, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const auto& root : world.Roots()) {
        if (root->name != first) continue;
        if (slash == std::string::npos) return root.get();
        // Root names may repeat, so a miss under one "Canvas" moves on to the next root of that
        // name instead of giving up.
        if (SceneObject* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}
}  // namespace

void Temp::EnableMenu(const std::string& activeMenu) {
    if (SceneObject* menu = FindEvenHidden(GetWorld(), activeMenu))
        menu->SetActive(true);
    else
        Log("Temp.EnableMenu: no object \"" + activeMenu + "\" in the scene");
}

}  // namespace kora
