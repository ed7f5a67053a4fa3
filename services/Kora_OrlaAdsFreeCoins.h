#pragma once
// Sits on the free-coins button and decides once, when its screen starts, whether the button is
// offered: only when the properties asset gives free coins for videos and the device had a
// connection when it was probed. Pressing it (WatchVideoForCoins, bound in the scene) plays a
// rewarded video and pays `coinsPerVideo` into `coinsKey` only when the video was watched to the end.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_OrlaAdsFreeCoins : public Component {
public:
    std::string coinsKey = "PlayerCoins";  // the balance of the driving modes' menu
    int coinsPerVideo = 1500;

    static void Fields(FieldVisitor& f, Kora_OrlaAdsFreeCoins& c);

    void OnStart() override;
    void WatchVideoForCoins();

    bool WaitingForVideo() const { return waiting_; }

private:
    bool waiting_ = false;  // a video is up: another press must not start a second one
};

}  // namespace kora
