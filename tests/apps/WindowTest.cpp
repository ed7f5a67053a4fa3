// The game in its real window on a bare X server (no window manager), played through SDL events
// pushed into the window's own event queue: every button of the menu, pause and game-over panels
// takes held clicks and touches as a player makes them, and F11 goes full screen and back.
// Runs under xvfb-run (see CMakeLists.txt).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "apps/kora/EngineHost.h"
#include "frontend/Kora_MenuHandlerMainMenu.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/render/detail/ImageFiles.h"
#include "platform/render/detail/DesktopFullscreen.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/GuiSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include "services/AdsPluginScript.h"

namespace kora {
namespace {

class GameWindow : public ::testing::Test {
protected:
    void TearDown() override {
        host.reset();
        StoredSettings::Close();
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    }
    void Start(int width, int height, const std::string& scene = "MainMenu", float resolutionScale = -1) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kora-window-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        app::Options o;
        o.dataDir = dataDir;
        o.scene = scene;
        o.width = width, o.height = height;
        o.quality = 0;
        o.resolutionScale = resolutionScale;
        o.quiet = true;
        host = std::make_unique<app::EngineHost>(o, false);
        std::string error;
        ASSERT_TRUE(host->Start(error)) << error;
        ASSERT_FALSE(host->IsHeadless()) << "no display: run under xvfb-run";
        window = host->GetWindow();
        Frames(3);
    }
    World& W() { return host->GetWorld(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) W().Tick(1.0 / 60);
    }
    // A screenshot of the next frame; it is written when that frame is swapped in, a frame later.
    void Screenshot(const std::string& file) {
        RenderSystem::Of(W())->RequestScreenshot(file);
        for (int i = 0; i < 4 && RenderSystem::Of(W())->ScreenshotPending(); ++i) Frames(1);
    }
    // Two frames for a change to reach the screen, then the window as a picture.
    detail::TextureImage ShotAfterTwoFrames(const std::string& name) {
        Frames(2);
        std::string file = dataDir + "/" + name;
        Screenshot(file);
        detail::TextureImage image;
        std::string error;
        EXPECT_TRUE(detail::LoadPng(file, image, error)) << error;
        return image;
    }
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Key(SDL_Keycode key) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeWindow()));
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = key;
            Push(e);
            Frames(2);
        }
    }
    // Where a player would aim at the button: its centre, as laid out on screen now.
    Vector2 CentreOf(const std::string& path) {
        SceneObject* o = W().Find(path);
        EXPECT_NE(o, nullptr) << path << " is not on screen";
        UiRect r;
        if (o) {
            EXPECT_TRUE(UiSystem::Of(W())->ScreenRectOf(*o, r)) << path;
        }
        return r.Center();
    }
    // A press held for `frames` frames (6: 100 ms, 30: 500 ms), with the mouse or a finger, through
    // the window's event queue.
    void Click(const std::string& path, int frames, bool touch) {
        SCOPED_TRACE(path + (touch ? " touched" : " clicked") + " for " + std::to_string(frames) + " frames");
        ClickAt(CentreOf(path), frames, touch);
    }
    // The same on a button of the immediate-mode GUI (the ad overlay's), found by its label.
    void ClickGui(const std::string& label, int frames, bool touch) {
        SCOPED_TRACE(label + (touch ? " touched" : " clicked"));
        const GuiSystem* gui = GuiSystem::Of(W());
        ASSERT_NE(gui, nullptr);
        for (const auto& b : gui->LastButtons())
            if (b.label == label) return ClickAt(b.rect.Center(), frames, touch);
        FAIL() << "no GUI button " << label;
    }
    // Frames, with real pauses between them, until `done` (at most `seconds` of real time).
    bool RealTimeUntil(const std::function<bool()>& done, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    void ClickAt(Vector2 at, int frames, bool touch) {
        Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeWindow()));
        auto mouse = [&](Uint32 type) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.windowID = id, e.motion.x = static_cast<int>(at.x), e.motion.y = static_cast<int>(at.y);
            } else {
                e.button.windowID = id, e.button.button = SDL_BUTTON_LEFT, e.button.clicks = 1;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = static_cast<int>(at.x), e.button.y = static_cast<int>(at.y);
            }
            Push(e);
        };
        auto finger = [&](Uint32 type) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.touchId = 1, e.tfinger.fingerId = 1, e.tfinger.windowID = id, e.tfinger.pressure = 1;
            e.tfinger.x = at.x / static_cast<float>(window->Width());
            e.tfinger.y = at.y / static_cast<float>(window->Height());
            Push(e);
        };
        if (touch) {
            finger(SDL_FINGERDOWN);
        } else {
            mouse(SDL_MOUSEMOTION);
            mouse(SDL_MOUSEBUTTONDOWN);
        }
        Frames(frames);
        if (touch)
            finger(SDL_FINGERUP);
        else
            mouse(SDL_MOUSEBUTTONUP);
        Frames(3);
    }
    bool Active(const std::string& path) {
        SceneObject* o = W().Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        SceneObject* o = W().Find(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "(no text at " + path + ")";
    }
    // Waits (at most `frames`) for the scene to become `name`.
    void WaitForScene(const std::string& name, int frames = 30) {
        for (int i = 0; i < frames && W().ActiveSceneName() != name; ++i) Frames(1);
        ASSERT_EQ(W().ActiveSceneName(), name);
        Frames(3);
    }
    void GameOverNow() {
        Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
        ASSERT_NE(game, nullptr);
        game->GameOver(Kora_GameplayHandler::GameOverState::GameOver);
        for (int i = 0; i < 240 && !Active("GameOverCanvas/Panel"); ++i) Frames(1);
        ASSERT_TRUE(Active("GameOverCanvas/Panel"));
    }

    std::string dataDir;
    std::unique_ptr<app::EngineHost> host;
    Window* window = nullptr;
};

TEST_F(GameWindow, EveryPanelButtonTakesHeldClicksAndTouches) {
    Start(1024, 576);
    const std::string menu = "MenuCanvas/";
    // The menu: entrance, mode, showroom, stage; each step is taken once, however long the press.
    Frames(30);  // the entrance buttons slide in
    Click(menu + "Entrance/Play", 6, false);
    EXPECT_TRUE(Active(menu + "Loading"));
    Frames(110);  // the loading cover's 2 game seconds
    ASSERT_TRUE(Active(menu + "GameType"));
    Frames(20);   // the mode buttons slide in
    Click(menu + "GameType/Highway", 30, true);
    ASSERT_TRUE(Active(menu + "SelectVehicle"));
    auto* handler = Kora_MenuHandlerMainMenu::Instance();
    ASSERT_NE(handler, nullptr);
    Click(menu + "SelectVehicle/Next", 6, false);
    EXPECT_EQ(handler->vehicleIndex, 1);
    Click(menu + "SelectVehicle/Previous", 30, true);
    EXPECT_EQ(handler->vehicleIndex, 0);
    Click(menu + "SelectVehicle/Next", 6, true);
    EXPECT_TRUE(handler->spawnedPlayerVehicles[1]->ActiveSelf());
    Click(menu + "SelectVehicle/Select", 6, false);
    EXPECT_EQ(StoredSettings::Current().GetInt("SelectedVehicleIndex", -1), 1);
    Frames(60);  // 1 game second to the stages
    ASSERT_TRUE(Active(menu + "HighwayStages"));
    Click(menu + "HighwayStages/HighwayNight", 6, false);
    WaitForScene("HighwayNight");

    // The pause menu and its dialog.
    const std::string pause = "PauseCanvas/OptionsMenu/";
    Frames(30);
    Click("GameplayCanvas/Pause", 6, false);
    ASSERT_TRUE(Active(pause + "Panel"));
    EXPECT_FLOAT_EQ(W().time.timeScale, 0);
    Click(pause + "Panel/Sound", 30, true);
    EXPECT_EQ(StoredSettings::Current().GetInt("PlayerVolume", -1), 1);
    Click(pause + "Panel/Sound", 6, false);
    EXPECT_EQ(StoredSettings::Current().GetInt("PlayerVolume", -1), 0);
    Click(pause + "Panel/RateUs", 6, true);
    ASSERT_TRUE(Active(pause + "RateUsDialog"));
    Click(pause + "RateUsDialog/Panel/Rate", 6, false);  // rated: the dialog goes, the pause stays
    EXPECT_FALSE(Active(pause + "RateUsDialog"));
    EXPECT_TRUE(Active(pause + "Panel"));
    EXPECT_EQ(StoredSettings::Current().GetInt("AlreadyRated", 0), 1);
    Click(pause + "Panel/RateUs", 6, true);
    ASSERT_TRUE(Active(pause + "RateUsDialog"));
    Key(SDLK_ESCAPE);  // closes the dialog only
    EXPECT_FALSE(Active(pause + "RateUsDialog"));
    EXPECT_TRUE(Active(pause + "Panel"));
    for (bool touch : {false, true}) {
        Click(pause + "Panel/RateUs", 30, touch);
        Click(pause + "RateUsDialog/Panel/Later", 30, touch);
        EXPECT_FALSE(Active(pause + "RateUsDialog"));
        EXPECT_TRUE(Active(pause + "Panel"));
    }
    // Every pause button shows its own icon.
    std::set<std::string> icons;
    for (const char* button : {"Resume", "Sound", "Resetcar", "Restart", "Mainmenu"}) {
        SceneObject* icon = W().Find(pause + "Panel/" + button + "/Icon");
        ASSERT_NE(icon, nullptr) << button;
        EXPECT_TRUE(icons.insert(icon->GetComponent<Image>()->sprite).second) << button << " shares its icon";
    }
    for (bool touch : {false, true}) {
        Click(pause + "Panel/Resetcar", 6, touch);
        EXPECT_FALSE(Active(pause + "Panel")) << "reset car goes back to the play";
        EXPECT_GT(W().time.timeScale, 0);
        Click("GameplayCanvas/Pause", 30, !touch);
        EXPECT_TRUE(Active(pause + "Panel"));
        Click(pause + "Panel/Resume", 6, touch);
        EXPECT_FALSE(Active(pause + "Panel"));
        Click("GameplayCanvas/Pause", 6, touch);
        EXPECT_TRUE(Active(pause + "Panel"));
    }
    SceneObject* before = W().Find("Menu");
    Click(pause + "Panel/Restart", 6, false);
    WaitForScene("HighwayNight");
    EXPECT_NE(W().Find("Menu"), before) << "a fresh copy of the scene";
    Click("GameplayCanvas/Pause", 6, true);
    Click(pause + "Panel/Mainmenu", 30, false);
    WaitForScene("MainMenu");
    EXPECT_EQ(StoredSettings::Current().GetText("SceneIndex"), "HighwayNight") << "the menu remembers the stage";

    // The game-over panel: continue, then restart and main menu. Quick play repeats the last stage.
    Frames(30);  // the entrance slides in again
    Click(menu + "Entrance/QuickPlay", 30, true);
    WaitForScene("HighwayNight");
    GameOverNow();
    Key(SDLK_ESCAPE);  // a finished play is not resumed by a key
    EXPECT_TRUE(Active("GameOverCanvas/Panel"));
    EXPECT_FALSE(Active(pause + "Panel"));
    ASSERT_TRUE(Active("GameOverCanvas/Panel/Continue"));
    // The continue plays a rewarded video from the local ad network (made quick here) and goes on
    // only when the player has watched it and closes it.
    LocalAdNetwork::Settings quick = LocalAdNetwork::Get().GetSettings();
    quick.loadDelaySeconds = 0.05, quick.rewardedSeconds = 0.4;
    LocalAdNetwork::Get().Configure(quick);
    AdsPluginScript* ads = AdsPluginScript::Instance();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(RealTimeUntil([&] { return ads->IsRewardedVideoReady(); }, 4)) << "asked for when the panel came up";
    Click("GameOverCanvas/Panel/Continue", 30, false);
    ASSERT_TRUE(LocalAdNetwork::Get().Presented()) << "the video is on screen";
    Click("GameOverCanvas/Panel/Restart", 6, false);  // under the video: the press stops at the ad
    EXPECT_EQ(W().ActiveSceneName(), "HighwayNight");
    EXPECT_TRUE(Active("GameOverCanvas/Panel")) << "no continue before the video has been watched";
    ASSERT_TRUE(RealTimeUntil([] { return LocalAdNetwork::Get().Presented()->rewardEarned; }, 3));
    ClickGui("Close", 6, true);
    EXPECT_FALSE(LocalAdNetwork::Get().Presented());
    ASSERT_TRUE(RealTimeUntil([&] { return !Active("GameOverCanvas/Panel"); }, 1));
    EXPECT_TRUE(Active("GameplayCanvas"));
    // Skip takes the offer away for this game over; the next one offers it again.
    Kora_GameplayHandler::Instance()->cooldownTimeForVideoAd = 100;
    GameOverNow();
    ASSERT_TRUE(Active("GameOverCanvas/Panel/Continue/Skip"));
    Click("GameOverCanvas/Panel/Continue/Skip", 6, true);
    EXPECT_FALSE(Active("GameOverCanvas/Panel/Continue"));
    EXPECT_TRUE(Active("GameOverCanvas/Panel/Restart"));
    before = W().Find("Menu");
    Click("GameOverCanvas/Panel/Restart", 6, true);
    WaitForScene("HighwayNight");
    EXPECT_NE(W().Find("Menu"), before);
    GameOverNow();
    Click("GameOverCanvas/Panel/MainMenu", 6, false);
    WaitForScene("MainMenu");
}

// Glyph pages live only on the GPU: a glyph first needed in a later frame is sent into the page
// already in use, and must show up there.
TEST_F(GameWindow, GlyphsFirstNeededInALaterFrameAreDrawn) {
    Start(1280, 720, "UiTest");
    SceneObject* title = W().Find("Hud/Title");
    ASSERT_NE(title, nullptr);
    auto whitePixels = [&](const std::string& text) {
        title->GetComponent<Text>()->SetText(text);
        detail::TextureImage shot = ShotAfterTwoFrames("glyphs.png");
        UiRect r;
        EXPECT_TRUE(UiSystem::Of(W())->ScreenRectOf(*title, r));
        int count = 0;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(shot.height, static_cast<int>(r.Bottom())); ++y)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(shot.width, static_cast<int>(r.Right())); ++x) {
                const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
                count += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return count;
    };
    int one = whitePixels("K");
    EXPECT_GT(one, 50) << "the first glyph did not draw";
    int five = whitePixels("KWWWW");
    EXPECT_GT(five, one * 3) << "glyphs added to the page after its first frame did not draw";
}

// At half size the 3D view is not blitted but doubled by a draw of its own: it must still fill the
// window the right way up (each quarter of the window looks as it does at full size) and each view
// pixel must cover one aligned 2 x 2 block of the window.
TEST_F(GameWindow, AHalfSizeViewFillsTheWindowWithEachPixelDoubled) {
    Start(1280, 720, "RenderTest");
    auto shot = [&](float scale) {
        QualitySettings::SetResolutionScaleOverride(scale);
        return ShotAfterTwoFrames("scale.png");
    };
    detail::TextureImage full = shot(1), half = shot(0.5f);
    QualitySettings::SetResolutionScaleOverride(0);
    ASSERT_EQ(RenderSystem::Of(W())->Stats().sceneWidth, 640);
    ASSERT_EQ(half.width, 1280);
    ASSERT_EQ(half.height, 720);
    ASSERT_EQ(full.width, 1280);
    auto at = [](const detail::TextureImage& im, int x, int y) {
        return &im.rgba[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 4];
    };
    for (int q = 0; q < 4; ++q) {
        const int x0 = (q % 2) * 640, y0 = (q / 2) * 360;
        double sumFull[3] = {}, sumHalf[3] = {};
        for (int y = y0; y < y0 + 360; ++y)
            for (int x = x0; x < x0 + 640; ++x)
                for (int c = 0; c < 3; ++c) sumFull[c] += at(full, x, y)[c], sumHalf[c] += at(half, x, y)[c];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sumHalf[c] / (640 * 360), sumFull[c] / (640 * 360), 12) << "quarter " << q << " channel " << c;
    }
    int uniform = 0, blocks = 0;
    for (int y = 0; y + 1 < 720; y += 2)
        for (int x = 0; x + 1 < 1280; x += 2, ++blocks) {
            const uint8_t* p = at(half, x, y);
            bool same = true;
            for (const uint8_t* o : {at(half, x + 1, y), at(half, x, y + 1), at(half, x + 1, y + 1)})
                same = same && o[0] == p[0] && o[1] == p[1] && o[2] == p[2];
            uniform += same;
        }
    // The interface on top is drawn at the window's own resolution; it covers far less than this.
    EXPECT_GT(uniform, blocks * 85 / 100);
}

// A view fixed at the window's size on the command line is drawn straight into a window with a depth
// buffer; any other window has none, and the view at that size goes through a target of its own.
// Both must show the same picture, hidden surfaces hidden.
TEST_F(GameWindow, AFullSizeViewLooksTheSameStraightIntoTheWindowAndThroughItsOwnTarget) {
    Start(1280, 720, "RenderTest", 1);
    ASSERT_TRUE(window->HasDepthBuffer());
    detail::TextureImage straight = ShotAfterTwoFrames("straight.png");
    TearDown();
    Start(1280, 720, "RenderTest");
    ASSERT_FALSE(window->HasDepthBuffer());
    QualitySettings::SetResolutionScaleOverride(1);
    detail::TextureImage own = ShotAfterTwoFrames("own.png");
    QualitySettings::SetResolutionScaleOverride(0);
    ASSERT_EQ(RenderSystem::Of(W())->Stats().sceneWidth, 1280);
    ASSERT_EQ(own.rgba.size(), straight.rgba.size());
    size_t differ = 0;
    for (size_t i = 0; i < own.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(own.rgba[i + c] - straight.rgba[i + c]) > 8) {
                ++differ;
                break;
            }
    EXPECT_LT(differ, own.rgba.size() / 4 / 200) << "pixels that differ between the two ways";
}

TEST_F(GameWindow, F11FillsTheDisplayAndGivesTheWindowBack) {
    Start(960, 540, "HighwayNight");
    SDL_Window* sw = static_cast<SDL_Window*>(window->NativeWindow());
    auto sizes = [&] {
        int serverW = 0, serverH = 0;
        EXPECT_TRUE(detail::ServerWindowSize(sw, serverW, serverH));
        Vector2 ui = UiSystem::Of(W())->ScreenSize();
        return std::to_string(window->Width()) + "x" + std::to_string(window->Height()) + " drawn, " +
               std::to_string(serverW) + "x" + std::to_string(serverH) + " on the server, " +
               std::to_string(static_cast<int>(ui.x)) + "x" + std::to_string(static_cast<int>(ui.y)) + " laid out";
    };
    EXPECT_EQ(sizes(), "960x540 drawn, 960x540 on the server, 960x540 laid out");
    for (int round = 0; round < 2; ++round) {
        Key(SDLK_F11);
        Frames(5);
        EXPECT_TRUE(window->IsFullscreen());
        EXPECT_EQ(sizes(), "1280x720 drawn, 1280x720 on the server, 1280x720 laid out");
        Key(SDLK_F11);
        Frames(5);
        EXPECT_FALSE(window->IsFullscreen());
        EXPECT_EQ(sizes(), "960x540 drawn, 960x540 on the server, 960x540 laid out");
    }
}

}  // namespace
}  // namespace kora
