/*
 * Hands the button's scene name to the main menu handler, which is looked up at each press and not
 * kept.
 */
#include "frontend/Kora_SelectScene.h"

#include "frontend/Kora_MenuHandlerMainMenu.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SelectScene);
KORA_UI_ACTION(Kora_SelectScene, OnClick);

void Kora_SelectScene::OnClick() {
    Kora_MenuHandlerMainMenu* menu = Kora_MenuHandlerMainMenu::Instance();
    // With no handler the press is logged and no scene is started.
    if (!menu) {
        Logf("Kora_SelectScene: no main menu handler in this scene to start \"%s\"", sceneName.c_str());
        return;
    }
    menu->SelectScene(sceneName);
}

}  // namespace kora
