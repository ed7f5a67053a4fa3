/*
 * Turns key and pad presses into a visible focus over the menu's buttons. OnFrame first lets a
 * pointer press or a panel with keys of its own cancel the focus, then passes the keys to Move,
 * Press and Back. Move and Press ask Reachable afresh on each call, so no button list is kept and
 * a dialog opened meanwhile is respected. The state is two handles: the focused button, which may
 * vanish with its panel, and one frame object that FocusOn hangs under whichever button has the
 * focus.
 */
#include "frontend/Kora_MenuFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSystem.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_MenuFocus);
KORA_UI_ACTION(Kora_MenuFocus, Press);
KORA_UI_ACTION(Kora_MenuFocus, Back);

void Kora_MenuFocus::Fields(FieldVisitor& f, Kora_MenuFocus& c) {
    f("onBack", c.onBack);
    f("frameColor", c.frameColor);
    f("frameMargin", c.frameMargin);
    f("keysTakenBy", c.keysTakenBy);
}

// A listed panel under a hidden parent, or one that no longer exists, does not count and leaves
// the keys to the focus.
bool Kora_MenuFocus::KeysTaken() const {
    return std::any_of(keysTakenBy.begin(), keysTakenBy.end(), [](const Handle<SceneObject>& panel) {
        const SceneObject* o = panel.Get();
        return o && o->ActiveInHierarchy();
    });
}

bool Kora_MenuFocus::AnyDown(std::initializer_list<const char*> keys) const {
    const Input& input = GetWorld().input;
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return input.GetKeyDown(k); });
}

std::vector<Button*> Kora_MenuFocus::Reachable() const {
    std::vector<std::pair<UiRect, Button*>> found;
    UiSystem* ui = UiSystem::Of(GetWorld());
    if (!ui) return {};
    for (Button* b : GetWorld().FindComponents<Button>()) {
        UiRect r;
        if (!b->IsInteractable() || !ui->ScreenRectOf(b->Owner(), r) || r.w <= 0 || r.h <= 0) continue;
        // One point decides: a button with a covered edge but a free centre still counts, and one
        // with a covered centre does not.
        if (ui->HitTest(r.Center()).selectable != b) continue;  // covered, or off screen
        found.emplace_back(r, b);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // Rows first: buttons whose centres lie within half a button's height share a row.
        const float dy = a.first.Center().y - b.first.Center().y;
        if (std::abs(dy) > std::min(a.first.h, b.first.h) * 0.5f) return dy < 0;
        return a.first.Center().x < b.first.Center().x;
    });
    std::vector<Button*> out;
    for (auto& [r, b] : found) out.push_back(b);
    return out;
}

void Kora_MenuFocus::Move(int dx, int dy) {
    const std::vector<Button*> reachable = Reachable();
    if (reachable.empty()) return HideFrame();
    Button* from = focused_.Get();
    // A focus that is gone or covered gives no position to measure from, so this key only places
    // the focus on the first button, whichever direction was pressed.
    if (!from || std::find(reachable.begin(), reachable.end(), from) == reachable.end())
        return FocusOn(reachable.front());
    UiSystem* ui = UiSystem::Of(GetWorld());
    UiRect here;
    ui->ScreenRectOf(from->Owner(), here);
    const Vector2 c = here.Center();
    // Nearest in the pressed direction; only when nothing lies within it, the nearest further off.
    Button* best = nullptr;
    Button* bestOff = nullptr;
    float bestScore = std::numeric_limits<float>::max(), bestOffScore = bestScore;
    for (Button* b : reachable) {
        if (b == from) continue;
        UiRect r;
        ui->ScreenRectOf(b->Owner(), r);
        const Vector2 d = r.Center() - c;
        // With a unit step on one axis these are the distances along and across it. Pressing right
        // with a button 100 to the right and 30 lower gives along 100, across 30 and score 160;
        // one 120 straight to the right scores 120 and wins.
        const float along = d.x * static_cast<float>(dx) + d.y * static_cast<float>(dy);
        const float across = std::abs(d.x * static_cast<float>(dy) - d.y * static_cast<float>(dx));
        if (along <= 1) continue;  // not that way
        const float score = along + 2 * across;
        // Pressing down with a button 100 lower and 200 aside gives across 200 against a limit of
        // 150, so it is only a fallback, even when its score of 500 beats a button straight below
        // at 600.
        if (across <= along * 1.5f) {
            if (score < bestScore) bestScore = score, best = b;
        } else if (score < bestOffScore) {
            bestOffScore = score, bestOff = b;
        }
    }
    // With no fallback either, the focus stays where it is.
    if (!best) best = bestOff;
    if (best) FocusOn(best);
}

void Kora_MenuFocus::Press() {
    Button* b = focused_.Get();
    const std::vector<Button*> reachable = Reachable();
    if (!b || std::find(reachable.begin(), reachable.end(), b) == reachable.end()) {
        // The first press of Enter only shows where the focus is.
        if (!reachable.empty()) FocusOn(reachable.front());
        return;
    }
    // Reached only after the check above, so a button that a dialog has covered since it got the
    // focus is not clicked.
    b->Click();
}

void Kora_MenuFocus::Back() {
    for (const UiCall& call : onBack) {
        std::string error;
        // A failing call is logged and the calls after it still run.
        if (!call.Invoke(std::nullopt, &error)) Log("Kora_MenuFocus: back: " + error);
    }
}

void Kora_MenuFocus::FocusOn(Button* button) {
    focused_ = button;
    SceneObject* frame = frame_.Get();
    // The frame is built on first use, and again if the old one is gone.
    if (!frame) {
        frame = GetWorld().CreateObject("FocusFrame");
        auto* rect = frame->AddComponent<RectTransform>();
        rect->anchorMin = {0, 0, 0};
        rect->anchorMax = {1, 1, 0};
        rect->pivot = {0.5f, 0.5f, 0};
        auto* image = frame->AddComponent<Image>();
        image->sprite = "RoundedPanel";
        // The frame lies over the button's centre, where Reachable does its hit test; as a target
        // it could hide the focused button from that test.
        image->raycastTarget = false;
        frame_ = frame;
    }
    // The anchors stretch the frame to the button's size and this adds the margin on both sides: 8
    // makes it 16 wider and 16 taller.
    if (auto* rect = frame->GetComponent<RectTransform>())
        rect->sizeDelta = {frameMargin * 2, frameMargin * 2, 0};
    if (auto* image = frame->GetComponent<Image>()) image->color = frameColor;
    // Drawn over the button (its last child), so it goes wherever the button goes.
    frame->SetParent(&button->Owner(), false);
    frame->SetActive(true);
}

void Kora_MenuFocus::HideFrame() {
    // Leaves focused_ as it is; a caller that wants the focus forgotten resets it as well.
    if (SceneObject* frame = frame_.Get()) frame->SetActive(false);
}

void Kora_MenuFocus::OnFrame() {
    const Input& input = GetWorld().input;
    if (input.GetMouseButtonDown(0) || !input.Touches().empty()) {
        HideFrame();
        focused_.Reset();
    }
    // Tested before any key is read. The focus is forgotten too, so after the panel closes the
    // next arrow key starts from the first reachable button.
    if (KeysTaken()) {
        if (focused_.Get()) {
            HideFrame();
            focused_.Reset();
        }
        return;
    }
    if (AnyDown({"Up", "PadUp"})) Move(0, -1);
    if (AnyDown({"Down", "PadDown"})) Move(0, 1);
    if (AnyDown({"Left", "PadLeft"})) Move(-1, 0);
    if (AnyDown({"Right", "PadRight"})) Move(1, 0);
    if (AnyDown({"Return", "Space", "PadA"})) Press();
    if (AnyDown({"Escape", "PadB"})) Back();
    // The focused button went away (its panel closed): the frame goes with the next key.
    Button* b = focused_.Get();
    // focused_ is kept here, but Move and Press check it against Reachable before using it.
    if (b && !b->IsInteractable()) HideFrame();
}

}  // namespace kora
