#pragma once
// Connects the game to the game service: signs the player in when its scene starts and offers
// the buttons that open the service's achievements and leaderboard screens, unlock one of three
// achievements and post a score. The identifiers are the game's settings (see LocalGameService).
// Results beyond the sign-in's log line are the service's business.

#include "platform/core/Component.h"

namespace kora {

class Manager : public Component {
public:
    void OnCreated() override;
    void OnStart() override;

    void ShowAchievement();
    void ShowLeaderBoard();
    void unlockachievment();   // achievement 1
    void unlockachievment1();  // achievement 2
    void unlockachievment2();  // achievement 3
    void PostScore();          // always 12345
    void SwitchScene();        // to "Test"

private:
    void Unlock(int index);
};

}  // namespace kora
