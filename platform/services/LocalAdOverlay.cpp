#include "platform/services/LocalAdOverlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalAdNetworkConfig.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiStyle.h"

namespace kora {

KORA_REGISTER_COMPONENT(LocalAdOverlay);

namespace {
using Align = TextLayout::Alignment;
using Clock = std::chrono::steady_clock;

struct Notice {
    std::mutex mutex;
    std::string text;
    Clock::time_point until;
};
Notice& N() {
    static Notice notice;
    return notice;
}

// Top-left corner of a w × h box at a screen position.
void Place(AdPosition p, float sw, float sh, float w, float h, float& x, float& y) {
    bool left = p == AdPosition::TopLeft || p == AdPosition::BottomLeft;
    bool right = p == AdPosition::TopRight || p == AdPosition::BottomRight;
    bool top = p == AdPosition::Top || p == AdPosition::TopLeft || p == AdPosition::TopRight;
    bool bottom = p == AdPosition::Bottom || p == AdPosition::BottomLeft || p == AdPosition::BottomRight;
    x = left ? 0 : right ? sw - w : (sw - w) / 2;
    y = top ? 0 : bottom ? sh - h : (sh - h) / 2;
}

// Panels are translucent; three layers read as solid, so the game does not show through an ad.
void SolidPanel(float x, float y, float w, float h) {
    for (int i = 0; i < 3; ++i) Gui::Panel(x, y, w, h);
}
}  // namespace

LocalAdOverlay& LocalAdOverlay::Install(World& world) {
    if (auto* existing = world.FindComponent<LocalAdOverlay>(true)) return *existing;
    static bool configured = false;
    if (!configured) {
        configured = true;
        if (const LocalAdNetworkConfig* config = LocalAdNetworkConfig::Instance()) config->Apply();
    }
    SceneObject* carrier = world.CreateObject("LocalAdNetwork");
    world.SurviveSceneLoads(carrier);
    return *carrier->AddComponent<LocalAdOverlay>();
}

void LocalAdOverlay::ShowNotice(std::string text, float seconds) {
    Log("Notice: " + text);
    std::lock_guard lock(N().mutex);
    N().text = std::move(text);
    N().until = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
}

void LocalAdOverlay::OnGui() {
    float width = Gui::ScreenWidth(), height = Gui::ScreenHeight();
    if (!(width > 0) || !(height > 0)) width = UiStyle::kReferenceWidth, height = UiStyle::kReferenceHeight;
    float scale = height / UiStyle::kReferenceHeight;
    Color tint = Gui::GetColor();
    // A banner keeps its size whichever way the phone is held: scaled by the short side, so that
    // standing up it does not grow to cover the HUD's top row.
    DrawBanners(width, height, std::min(width, height) / UiStyle::kReferenceHeight);
    DrawNotice(width, height, scale);
    DrawFullScreen(width, height, scale);  // last: it covers everything, the notice included
    Gui::SetColor(tint);
}

void LocalAdOverlay::DrawBanners(float sw, float sh, float s) {
    LocalAdNetwork& network = LocalAdNetwork::Get();
    const bool fullScreenUp = network.Presented().has_value();
    for (const auto& banner : network.VisibleBanners()) {
        bool rect = banner.format == AdFormat::Rectangle;
        float w = (rect ? kRectangleWidth : kBannerWidth) * s, h = (rect ? kRectangleHeight : kBannerHeight) * s;
        float x = 0, y = 0;
        Place(banner.position, sw, sh, w, h, x, y);
        Gui::SetColor(Color::White());
        SolidPanel(x, y, w, h);
        Gui::SetColor(UiStyle::kAccent);
        if (rect) {
            Gui::Label(x, y + 40 * s, w, 60 * s, "Test ad", 44 * s, Align::MiddleCenter);
            Gui::SetColor(Color::White());
            Gui::Label(x, y + 110 * s, w, 30 * s, "Medium rectangle 300 x 250", 20 * s, Align::MiddleCenter);
            Gui::Label(x, y + 150 * s, w, 30 * s, "from the game's local ad network", 18 * s, Align::MiddleCenter);
        } else {
            Gui::Label(x + 8 * s, y, 110 * s, h, "Test ad", 24 * s, Align::MiddleLeft);
            Gui::SetColor(Color::White());
            Gui::Label(x + 110 * s, y, w - 118 * s, h, "local ad network", 17 * s, Align::MiddleRight);
        }
        // A banner takes the taps that land on it, as a real one does (not under a full-screen ad).
        Gui::SetColor(Color::Clear());
        if (!fullScreenUp && Gui::Button(x, y, w, h, "", 8)) {
            network.ClickBanner(banner.id);
            ShowNotice("Test ad tapped: a real ad would open its page now");
        }
    }
}

void LocalAdOverlay::DrawFullScreen(float sw, float sh, float s) {
    LocalAdNetwork& network = LocalAdNetwork::Get();
    auto shown = network.Presented();
    if (!shown) return;
    bool rewarded = shown->format == AdFormat::Rewarded;
    Gui::SetColor(Color::White());
    const float bleed = 40 * s;  // past the edges, so the panel's rounded corners fall off screen
    SolidPanel(-bleed, -bleed, sw + 2 * bleed, sh + 2 * bleed);

    Gui::SetColor(UiStyle::kAccent);
    Gui::Label(0, sh * 0.16f, sw, 110 * s, "Test ad", 96 * s, Align::MiddleCenter);
    Gui::SetColor(Color::White());
    Gui::Label(0, sh * 0.16f + 110 * s, sw, 44 * s, rewarded ? "Rewarded video" : "Interstitial", 36 * s,
               Align::MiddleCenter);
    Gui::Label(0, sh * 0.16f + 160 * s, sw, 32 * s,
               "This ad comes from the game's local ad network: nothing is fetched or sent.", 22 * s,
               Align::MiddleCenter);

    // The count-down, in whole seconds of real time.
    int secondsLeft = static_cast<int>(std::ceil(shown->secondsLeft));
    float countY = sh * 0.56f, countH = 80 * s;
    Gui::SetColor(UiStyle::kAccent);
    Gui::Label(0, countY, sw, countH, secondsLeft > 0 ? std::to_string(secondsLeft) : "", 72 * s, Align::MiddleCenter);
    Gui::SetColor(Color::White());
    std::string status;
    if (rewarded)
        status = shown->rewardEarned ? "Reward earned: close the ad to collect it"
                                     : "Watch to the end for the reward; closing now pays nothing";
    else
        status = secondsLeft > 0 ? "You can close the ad when the count-down ends" : "";
    Gui::Label(0, countY + countH + 12 * s, sw, 32 * s, status, 24 * s, Align::MiddleCenter);

    // Close first, then a blank full-screen button over it: the first button under the pointer
    // takes the press, so Close works and every other press stops here instead of reaching the game.
    bool closable = rewarded || secondsLeft <= 0;
    if (closable && Gui::Button(sw - 200 * s, 24 * s, 176 * s, 64 * s, "Close", 30 * s)) network.ClosePresented();
    Gui::SetColor(Color::Clear());
    Gui::Button(0, 0, sw, sh, "", 8);
}

void LocalAdOverlay::DrawNotice(float sw, float sh, float s) {
    std::string text;
    {
        std::lock_guard lock(N().mutex);
        if (N().text.empty() || Clock::now() > N().until) return;
        text = N().text;
    }
    float w = std::min(sw - 40 * s, 900 * s), h = 56 * s;
    Gui::SetColor(Color::White());
    SolidPanel((sw - w) / 2, sh - h - 90 * s, w, h);
    Gui::Label((sw - w) / 2, sh - h - 90 * s, w, h, text, 24 * s, Align::MiddleCenter);
}

}  // namespace kora
