/*
 * Moves the local service and toast clocks on once a frame, then draws whichever service screen is
 * open with the current toast over it. Which screen is open is state of LocalGameService; this
 * component only remembers the one it drew last and the list it copied when that changed. OnGui
 * draws the screen before the toast, and the Close button hands control back through CloseScreen.
 */
#include "platform/services/LocalServicesOverlay.h"

#include <algorithm>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/core/World.h"
#include "platform/services/Toasts.h"
#include "platform/ui/Gui.h"

namespace kora {

KORA_REGISTER_COMPONENT(LocalServicesOverlay);

namespace {
const Color kGood = Color::Hex(0x4cd964);
const Color kDim = Color::Hex(0x9aa3b0);
const Color kNote = Color::Hex(0xffc83d);
}  // namespace

LocalServicesOverlay& LocalServicesOverlay::Ensure(World& world) {
    if (auto* existing = world.FindComponent<LocalServicesOverlay>(true)) return *existing;
    SceneObject* object = world.CreateObject("LocalServices");
    world.SurviveSceneLoads(object);
    return *object->AddComponent<LocalServicesOverlay>();
}

void LocalServicesOverlay::OnFrame() {
    // Unscaled time, so a time scale of zero does not stop pending answers or leave a toast up for
    // good.
    float dt = Time().unscaledDeltaTime;
    LocalGameService::Instance().Advance(dt);
    Toasts::Advance(dt);
}

void LocalServicesOverlay::OnGui() {
    DrawScreen();
    DrawToast();
}

void LocalServicesOverlay::DrawToast() {
    std::string message = Toasts::Current();
    if (message.empty()) return;
    float sw = Gui::ScreenWidth(), sh = Gui::ScreenHeight();
    // 18 units a byte plus 80, at least 420 and at most the screen less 40: 10 bytes give 260,
    // raised to 420, while 40 bytes give 800. size() counts bytes, so accented text gets a wider
    // panel than its letters need.
    float w = std::min(sw - 40, std::max(420.0f, 18.0f * static_cast<float>(message.size()) + 80));
    float h = 92, x = (sw - w) / 2, y = sh - h - 20;
    Gui::SetColor(Color::White());
    Gui::Panel(x, y, w, h);
    Gui::Label(x, y + 8, w, 48, message, 30, TextLayout::Alignment::MiddleCenter);
    Gui::SetColor(kDim);
    Gui::Label(x, y + 56, w, 28, "local toast", 20, TextLayout::Alignment::MiddleCenter);
    Gui::SetColor(Color::White());
}

void LocalServicesOverlay::DrawScreen() {
    LocalGameService& service = LocalGameService::Instance();
    LocalGameService::Screen screen = service.OpenScreen();
    // The lists are copied only when the open screen changes, so what is drawn stays as it was at
    // opening, even if a score is reported meanwhile.
    if (screen != shown_) {
        shown_ = screen;
        if (screen == LocalGameService::Screen::Achievements) achievements_ = service.Achievements();
        if (screen == LocalGameService::Screen::Leaderboard) scores_ = service.BestScores(LocalGameService::LeaderboardId());
    }
    if (screen == LocalGameService::Screen::None) return;

    float sw = Gui::ScreenWidth(), sh = Gui::ScreenHeight();
    // Clear of the toasts' strip at the bottom, so a toast never covers the Close button.
    float w = std::min(760.0f, sw - 40), h = std::min(560.0f, sh - 150);
    // With sh 720, h is 560 and y is 20, so the panel ends at 580, above the toast's top edge at
    // 608. With sh 600, h is 450 and y is again 20, ending at 470 against 488.
    float x = (sw - w) / 2, y = std::max(20.0f, (sh - 120 - h) / 2);
    // The service's screen covers the game as a phone's does: the game dimmed, the panel solid.
    Gui::SetColor(Color::White());
    Gui::Panel(0, 0, sw, sh);
    // The same panel drawn three times over itself builds up its opacity, while the single
    // full-screen one above only dims the game.
    for (int layer = 0; layer < 3; ++layer) Gui::Panel(x, y, w, h);
    bool achievements = screen == LocalGameService::Screen::Achievements;
    Gui::Label(x + 28, y + 20, w - 56, 50, achievements ? "Achievements" : "Leaderboard", 40);
    Gui::SetColor(kNote);
    Gui::Label(x + 28, y + 70, w - 56, 30,
               service.IsSignedIn() ? "Local game service: kept on this device"
                                    : "Local game service: kept on this device (not signed in)",
               22);
    Gui::SetColor(Color::White());

    float row = y + 120;
    if (achievements) {
        for (const auto& a : achievements_) {
            Gui::SetColor(a.unlocked ? kGood : kDim);
            Gui::Label(x + 28, row, 200, 44, a.unlocked ? "UNLOCKED" : "locked", 28);
            Gui::SetColor(Color::White());
            Gui::Label(x + 230, row, w - 260, 44, a.name, 30);
            Gui::SetColor(kDim);
            Gui::Label(x + 230, row + 40, w - 260, 28, a.id + "  " + std::to_string(a.progress) + " %", 20);
            row += 84;
        }
    } else if (scores_.empty()) {
        Gui::SetColor(kDim);
        Gui::Label(x + 28, row, w - 56, 44, "No scores yet", 28);
    } else {
        // Rows stop short of the Close button, whose top is at y + h - 96. At h 560 they start at
        // 120, 160 and so on up to 400 below y, so eight fit and lower scores are not drawn.
        for (size_t i = 0; i < scores_.size() && row < y + h - 130; ++i) {
            Gui::SetColor(i == 0 ? kGood : Color::White());
            Gui::Label(x + 28, row, 80, 38, std::to_string(i + 1) + ".", 28);
            Gui::Label(x + 110, row, 280, 38, "You (this device)", 28);
            Gui::Label(x + 400, row, w - 430, 38, std::to_string(scores_[i]), 28, TextLayout::Alignment::UpperRight);
            row += 40;
        }
    }
    Gui::SetColor(Color::White());
    if (Gui::Button(x + w - 228, y + h - 96, 200, 72, "Close", 30)) {
        service.CloseScreen();
        return;  // the next press (in the very next frame) belongs to the game again
    }
    // Modal, as the phone's own screen is: an invisible button over everything else takes the
    // presses meant for the game beneath. Submitted last, so Close keeps its presses.
    Gui::SetColor(Color{1, 1, 1, 0});
    // Its result is ignored, because taking the press is all it is for.
    Gui::Button(0, 0, sw, sh, "");
    // The colour carries over to later Gui calls, so without this the toast and other drawing
    // could start out transparent.
    Gui::SetColor(Color::White());
}

}  // namespace kora
