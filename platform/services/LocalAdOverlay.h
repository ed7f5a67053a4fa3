#pragma once
// What the local ad network puts on screen, over the game: loaded banners at their positions, the
// full-screen interstitial or rewarded video with its count-down and close button, and short
// notices. Everything it draws says that the ad is a test ad from the local network.
//
// Full-screen ads count down in real time (a game over has stopped game time) and take every press
// while they are up, so nothing under them is pressed by mistake. An interstitial's close button
// appears when its count-down ends; a rewarded video can be closed at any time, but pays only when
// its count-down has run out.

#include <string>

#include "platform/core/Component.h"

namespace kora {

class World;

class LocalAdOverlay : public Component {
public:
    // The world's overlay, on an object of its own that survives scene loads; the first call also
    // applies content/assets/LocalAdNetwork.json to the network.
    static LocalAdOverlay& Install(World& world);
    // A line at the bottom of the screen for `seconds` of real time (and in the log).
    static void ShowNotice(std::string text, float seconds = 3.5f);

    void OnGui() override;

private:
    void DrawBanners(float width, float height, float scale);
    void DrawFullScreen(float width, float height, float scale);
    void DrawNotice(float width, float height, float scale);
};

}  // namespace kora
