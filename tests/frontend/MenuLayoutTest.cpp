// The shipped menus laid out on the landscape reference screen and on phones held upright, a
// short one and a long one: in each state the player meets, every button is on screen and clear
// of the others, no label runs out of its box, and the coin box and title stay out of the corner
// where the local ad network puts its top-right banner; and the level games' play screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShippedContentTest.h"
#include "frontend/Kora_MenuHandlerMainMenu.h"
#include "platform/core/SceneObject.h"
#include "platform/services/AdTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace kora {
namespace {

struct Screen {
    float w, h;
};
constexpr Screen kScreens[] = {{1280, 720}, {720, 1280}, {1080, 2400}};

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class MenuLayoutTest : public ShippedContentTest {
protected:
    void Load(Screen s) {
        ui = &UiSystem::Install(*world);
        ui->SetScreenSize(s.w, s.h);
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow("MainMenu", &error)) << error;
        Frames(60);  // the entrance buttons slide in
    }
    // Only `shown` of the canvas's panels up (the background, and the balance unless `balance` is
    // false, stay), as the menu shows them; a second for the slides.
    void Show(const char* canvas, std::vector<std::string> shown, bool balance = true) {
        SceneObject* root = world->Find(canvas);
        ASSERT_NE(root, nullptr);
        for (size_t i = 0; i < root->ChildCount(); ++i) {
            SceneObject* c = root->Child(i);
            const bool keep = c->name == "Background" || (balance && c->name == "Balance");
            c->SetActive(keep || std::find(shown.begin(), shown.end(), c->name) != shown.end());
        }
        Frames(60);
        ui->UpdateLayout();
    }
    // Every laid-out button on screen and clear of the others; every label inside its box.
    void ExpectTidy(Screen s, const char* canvas) {
        std::vector<std::pair<std::string, UiRect>> buttons;
        for (const UiNode& n : ui->Frame().nodes) {
            if (n.canvas != world->Find(canvas)->GetComponent<Canvas>()) continue;
            const std::string path = n.object->Path();
            const UiRect& r = n.rect;
            if (n.selectable) {
                EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= s.w + 0.5f && r.y + r.h <= s.h + 0.5f)
                    << path << " off screen at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
                for (const auto& [other, o] : buttons) {
                    const bool onItsOwnButton = path.rfind(other + "/", 0) == 0;  // a price tag on its card
                    if (!onItsOwnButton) {
                        EXPECT_FALSE(Overlap(r, o)) << path << " over " << other;
                    }
                }
                buttons.emplace_back(path, r);
            }
            const Text* t = n.object->GetComponent<Text>();
            if (t && t->IsEnabled() && !t->text.empty() && r.w > 0) {
                const auto& laid = t->Layout(r, n.pixelsPerUnit);
                EXPECT_LE(laid.width, r.w + 1) << path << ": " << t->text;
            }
        }
        EXPECT_FALSE(buttons.empty());
    }
    // The local network's top-right banner: kBannerWidth x kBannerHeight, scaled by the short side.
    void ExpectClearOfTheBanner(Screen s, const char* path) {
        const float k = std::min(s.w, s.h) / 720;
        const UiRect banner{s.w - kBannerWidth * k, 0, kBannerWidth * k, kBannerHeight * k};
        UiRect r;
        ASSERT_TRUE(ui->ScreenRectOf(*world->Find(path), r)) << path;
        EXPECT_FALSE(Overlap(r, banner)) << path;
    }

    UiSystem* ui = nullptr;
};

TEST_F(MenuLayoutTest, TheHubAndItsPanelsFitEitherWayUp) {
    for (Screen s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Load(s);
        struct State {
            std::vector<std::string> panels;
        } states[] = {
            {{"Entrance"}}, {{"Entrance", "Options"}}, {{"Entrance", "GraphicsPanel"}}, {{"GetCoins"}},
            {{"GameType"}}, {{"SelectVehicle", "Showroom"}}, {{"HighwayStages", "FreeRideStages"}},
        };
        for (const State& state : states) {
            SCOPED_TRACE(state.panels.back());
            Show("MenuCanvas", state.panels);
            ExpectTidy(s, "MenuCanvas");
            ExpectClearOfTheBanner(s, "MenuCanvas/Balance");
            ExpectClearOfTheBanner(s, "MenuCanvas/Background/Title");
        }
    }
}

TEST_F(MenuLayoutTest, TheLevelGamesScreensFitEitherWayUp) {
    for (Screen s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Load(s);
        Show("MenuCanvas", {}, false);
        for (const char* screen : {"LevelsOneScene", "CarsOneScene", "DriversOneScene", "LevelsOne", "CarsPerLevel",
                                   "TracksPerLevel"}) {
            SCOPED_TRACE(screen);
            Show("LevelsCanvas", {screen});
            // Every arrow and the buy button shown, as for a car not yet bought in the middle.
            for (const char* part : {"Left", "Right", "Buy", "Price"})
                if (SceneObject* o = world->Find(std::string("LevelsCanvas/") + screen)->FindChild(part))
                    o->SetActive(true);
            ui->UpdateLayout();
            ExpectTidy(s, "LevelsCanvas");
            ExpectClearOfTheBanner(s, (std::string("LevelsCanvas/") + screen + "/Balance").c_str());
        }
    }
}

// A tablet held upright (3:4) is too squat for the entrance column and the options or graphics
// panel under it: opening one moves the column aside until it closes; a phone keeps both.
TEST_F(MenuLayoutTest, OnASquatUprightScreenAPanelTakesTheColumnsPlace) {
    for (Screen s : {Screen{1536, 2048}, Screen{720, 1280}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const bool squat = s.h < 1.5f * s.w;
        Load(s);
        auto* menu = world->Find("Menu")->GetComponent<Kora_MenuHandlerMainMenu>();
        ASSERT_NE(menu, nullptr);
        SceneObject* entrance = world->Find("MenuCanvas/Entrance");
        ASSERT_NE(entrance, nullptr);
        for (void (Kora_MenuHandlerMainMenu::*open)() :
             {&Kora_MenuHandlerMainMenu::OptionsMenu, &Kora_MenuHandlerMainMenu::GraphicsMenu}) {
            (menu->*open)();
            Frames(60);
            ui->UpdateLayout();
            EXPECT_EQ(entrance->ActiveSelf(), !squat);
            ExpectTidy(s, "MenuCanvas");
            (menu->*open)();  // closes it
            Frames(2);
            EXPECT_TRUE(entrance->ActiveSelf());
        }
    }
}

// The level games' play screens: the top rows (pause, skip or reset, camera or sound, clock, coin box,
// stars) and the driving pads must not cover each other on any screen, as the clock once covered the
// buttons beside it and the coin box on an upright phone.
TEST_F(MenuLayoutTest, TheLevelGamesHudsAreClearEitherWayUp) {
    struct Hud {
        const char* scene;
        const char* canvas;
        const char* panel;  // under the canvas; woken as the game wakes it at the count-down
        std::vector<std::string> parts;
    } huds[] = {
        {"Level1", "HudCanvas", "",
         {"Pause", "Skip", "Camera", "Time", "Score", "Rating/Star1", "Rating/Star3", "StarsPicked/Slot1",
          "StarsPicked/Slot3"}},
        {"GamePlay", "GameCanvas", "GamePanel",
         {"Pause", "Reset", "Sound", "Vibrate", "TimeBox", "CoinBox", "Stars/Slot1", "Stars/Slot3", "SteerLeft",
          "SteerRight", "Brake", "Gas"}},
    };
    for (const Hud& hud : huds) {
        for (Screen s : kScreens) {
            SCOPED_TRACE(std::string(hud.scene) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
            ui = &UiSystem::Install(*world);
            ui->SetScreenSize(s.w, s.h);
            std::string error;
            ASSERT_TRUE(world->LoadSceneNow(hud.scene, &error)) << error;
            SceneObject* panel = world->Find(hud.canvas);
            ASSERT_NE(panel, nullptr);
            if (*hud.panel) panel = panel->FindChild(hud.panel);
            ASSERT_NE(panel, nullptr);
            Frames(2);
            for (SceneObject* o = panel; o; o = o->Parent()) o->SetActive(true);
            ui->UpdateLayout();
            std::vector<std::pair<std::string, UiRect>> seen;
            for (const std::string& part : hud.parts) {
                SceneObject* o = panel->FindChild(part);
                ASSERT_NE(o, nullptr) << part;
                UiRect r;
                ASSERT_TRUE(ui->ScreenRectOf(*o, r)) << part;
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= s.w && r.y + r.h <= s.h) << part << " off screen";
                for (const auto& [other, o2] : seen) EXPECT_FALSE(Overlap(r, o2)) << part << " over " << other;
                seen.emplace_back(part, r);
            }
        }
    }
}

}  // namespace
}  // namespace kora
