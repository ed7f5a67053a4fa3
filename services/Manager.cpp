/*
 * Passes scene button presses on to the shared LocalGameService and keeps no state of its own.
 * Sign-in is requested in OnStart, and the button handlers neither wait for its answer nor check
 * it. Unlocking and score posting hand over empty callbacks, so their results are dropped here.
 */
#include "services/Manager.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/LocalGameService.h"
#include "platform/services/LocalServicesOverlay.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Manager);
KORA_UI_ACTION(Manager, ShowAchievement);
KORA_UI_ACTION(Manager, ShowLeaderBoard);
KORA_UI_ACTION(Manager, unlockachievment);
KORA_UI_ACTION(Manager, unlockachievment1);
KORA_UI_ACTION(Manager, unlockachievment2);
KORA_UI_ACTION(Manager, PostScore);
KORA_UI_ACTION(Manager, SwitchScene);

namespace {
constexpr int64_t kTestScore = 12345;
}

void Manager::OnCreated() { LocalServicesOverlay::Ensure(GetWorld()); }

void Manager::OnStart() {
    // The answer comes later, in some frame; it needs nothing of this component.
    LocalGameService::Instance().SignIn([](bool ok) { Log(ok ? "Login Success" : "Login Failed"); });
}

void Manager::ShowAchievement() {
    Log("Achievements");
    LocalGameService::Instance().ShowAchievements();
}

void Manager::ShowLeaderBoard() { LocalGameService::Instance().ShowLeaderboard(); }

void Manager::Unlock(int index) {
    // The index counts from zero, so unlockachievment2 passes 2 for the third achievement.
    // Progress goes out as 100.0 in a single report, with no partial steps.
    LocalGameService::Instance().ReportProgress(LocalGameService::AchievementId(index), 100.0, [](bool) {});
}

void Manager::unlockachievment() { Unlock(0); }
void Manager::unlockachievment1() { Unlock(1); }
void Manager::unlockachievment2() { Unlock(2); }

void Manager::PostScore() {
    LocalGameService::Instance().ReportScore(kTestScore, LocalGameService::LeaderboardId(), [](bool) {});
}

// The load is asynchronous: this call only requests the scene.
void Manager::SwitchScene() { GetWorld().LoadSceneAsync("Test"); }

}  // namespace kora
