#pragma once
// The ad test screen: nine buttons in two columns that request, show, hide and destroy the banner,
// the interstitial and the rewarded video through the ad facade. A developer's screen, not part of
// the player's way through the game (scene "AdTest"); Escape leads back to "MainMenu".

#include "platform/core/Component.h"

namespace kora {

class DemoScene : public Component {
public:
    void OpenPricayPolicy();  // the consent dialog, through the facade's object
    void ShowRectangleAd();   // a medium rectangle at the bottom left
    void BuyInapp() {}
    void HandleMediationTestSuiteDismissed();

    void OnFrame() override;
    void OnGui() override;

    // Where the buttons go on a screen of this size (exposed for tests).
    struct Layout {
        int fontSize;
        float width, height, leftX, rightX;
    };
    static Layout LayoutFor(float screenWidth, float screenHeight);
};

}  // namespace kora
