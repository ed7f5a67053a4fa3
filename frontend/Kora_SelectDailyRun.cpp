/*
 * Checks for a main menu handler at the moment of the press, and only then stores the request and
 * starts the scene.
 */
#include "frontend/Kora_SelectDailyRun.h"

#include "frontend/Kora_MenuHandlerMainMenu.h"
#include "gameplay/Kora_DailyRun.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SelectDailyRun);
KORA_UI_ACTION(Kora_SelectDailyRun, OnClick);

void Kora_SelectDailyRun::OnClick() {
    Kora_MenuHandlerMainMenu* menu = Kora_MenuHandlerMainMenu::Instance();
    if (!menu) {
        Log("Kora_SelectDailyRun: no main menu handler in this scene to start the daily run");
        return;
    }
    // Stored after the handler check, so a failed press leaves no request behind.
    StoredSettings::Current().SetInt(Kora_DailyRun::kRequestKey, 1);
    menu->SelectScene(Kora_DailyRun::kScene);
}

}  // namespace kora
