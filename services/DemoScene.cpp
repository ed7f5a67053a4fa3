/*
 * Draws the test buttons from a fixed table and turns a click into a call on the ad facade. OnGui
 * takes the pixel sizes from LayoutFor, places each row by its share of the screen height, and
 * calls the row's member function on whatever AdsPluginScript::Instance() returns. The screen
 * keeps no ad state of its own, so the results show up in the facade's slots and log lines.
 */
#include "services/DemoScene.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiActions.h"
#include "services/AdsPluginScript.h"

namespace kora {

KORA_REGISTER_COMPONENT(DemoScene);
KORA_UI_ACTION(DemoScene, OpenPricayPolicy);
KORA_UI_ACTION(DemoScene, ShowRectangleAd);
KORA_UI_ACTION(DemoScene, BuyInapp);
KORA_UI_ACTION(DemoScene, HandleMediationTestSuiteDismissed);

void DemoScene::OpenPricayPolicy() {
    // The consent routine lives on the facade's object; it answers this message when it is there.
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) ads->Owner().SendMessage("ShowGDPRConsentDialogAndWait");
}

void DemoScene::ShowRectangleAd() {
    // Needs no separate show call here; the request replaces any rectangle already in the slot.
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) ads->RequestRectangle(AdPosition::BottomLeft);
}

void DemoScene::HandleMediationTestSuiteDismissed() { Log("HandleMediationTestSuiteDismissed event received"); }

void DemoScene::OnFrame() {
    // The way back; while an ad is on screen the key is the ad's business.
    if (GetWorld().input.GetKeyDown("Escape") && !LocalAdNetwork::Get().Presented()) GetWorld().LoadScene("MainMenu");
}

DemoScene::Layout DemoScene::LayoutFor(float w, float h) {
    // At 1920 by 1080 the font is 67 (67.2 cut to a whole number), a button is 672 by 162, and the
    // columns start at 192 and 1056, which leaves a margin of 192 on either side.
    return {static_cast<int>(w * 0.035f), w * 0.35f, h * 0.15f, w * 0.1f, w * 0.55f};
}

void DemoScene::OnGui() {
    const float w = Gui::ScreenWidth(), h = Gui::ScreenHeight();
    const Layout l = LayoutFor(w, h);
    const auto size = static_cast<float>(l.fontSize);
    using Op = void (AdsPluginScript::*)();
    struct Row {
        const char* text;
        bool left;
        // Share of the screen height. Rows are 0.175 apart and buttons 0.15 high, so a gap of
        // 0.025 remains between them.
        float y;
        Op op;
    };
    static const Row rows[] = {
        {"Request\nBanner", true, 0.05f, &AdsPluginScript::RequestBannerTopLeft},
        {"Hide\nBanner", true, 0.225f, &AdsPluginScript::HideBanner},
        {"Request\nInterstitial", true, 0.4f, &AdsPluginScript::RequestInterstitial},
        {"Show\nInterstitial", true, 0.575f, &AdsPluginScript::ShowInterstitial},
        {"Destroy\nInterstitial", true, 0.75f, &AdsPluginScript::DestroyInterstitial},
        {"Request\nRewarded Ad", false, 0.05f, &AdsPluginScript::CreateAndLoadRewardedAd},
        {"Show\nRewarded Ad", false, 0.225f, &AdsPluginScript::ShowRewardedAd},
        {"Mediation Test Suit", false, 0.4f, nullptr},
        {"Show\nChartBoost", false, 0.575f, &AdsPluginScript::ShowChartBoost},
    };
    for (const Row& row : rows) {
        // The button call has to come before the test of op: a row without an action is still
        // drawn, and a click on it is ignored.
        if (!Gui::Button(row.left ? l.leftX : l.rightX, h * row.y, l.width, l.height, row.text, size) || !row.op) continue;
        // Looked up only after a click, as Instance() may search the world and logs when it finds
        // no facade.
        if (AdsPluginScript* ads = AdsPluginScript::Instance()) (ads->*row.op)();
    }
}

}  // namespace kora
