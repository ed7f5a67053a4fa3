#pragma once
// A plain splash: asks the ad facade for a rewarded video and an interstitial to be ready by the
// time the menu wants them, then opens "MainMenu" after 2.5 game seconds.
//
// The facade is reached by name: the messages "CreateAndLoadRewardedAd" and "RequestInterstitial"
// go to every root object (the facade's object survives from the first scene); where nothing
// handles them they are ignored.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace kora {

class Splash : public Component {
public:
    static constexpr float kSecondsToMenu = 2.5f;

    static void Fields(FieldVisitor&, Splash&) {}

    void OnStart() override;

private:
    Routine OpenMenu();
};

}  // namespace kora
