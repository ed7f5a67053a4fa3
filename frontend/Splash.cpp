#include "frontend/Splash.h"

#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(Splash);

void Splash::OnStart() {
    // A copy of the roots: a handler may create objects while the messages go round.
    std::vector<Handle<SceneObject>> roots;
    for (const auto& root : GetWorld().Roots()) roots.emplace_back(root.get());
    for (const char* message : {"CreateAndLoadRewardedAd", "RequestInterstitial"})
        for (const auto& root : roots)
            if (root) root->SendMessage(message);
    StartRoutine("OpenMenu", OpenMenu());
}

Routine Splash::OpenMenu() {
    co_await WaitSeconds(kSecondsToMenu);
    // Beside a SplashController whose load is already under way, a second load would start the
    // menu's build over again.
    if (!GetWorld().SceneChangePending()) GetWorld().LoadSceneAsync("MainMenu");
}

}  // namespace kora
