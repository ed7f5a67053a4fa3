/*
 * Plays a list of UI commands as input to a running world and checks what the world then shows.
 * OnInput runs once a frame: it advances the clock, completes a press or touch still in progress,
 * then runs commands through Step until one returns false. False means the command needs more
 * frames, has failed or has quit. For a held mouse button, key or touch, release_ records what
 * must be let go, and the OnInput branch that lets go also moves next_ on. Once finished_ is set,
 * nothing more runs.
 */
#include "platform/ui/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GuiSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace kora {
namespace {

// Like World::Find, but also finds inactive objects, so a failure can say which it was.
SceneObject* FindAny(const World& world, const std::string& path) {
    // With a slash, the first part must be the name of a root and the rest is looked up below it;
    // if that fails, later roots of the same name are tried. Without one, the name may belong to
    // an object at any depth, and the first match wins.
    size_t slash = path.find('/');
    for (const auto& r : world.Roots()) {
        if (slash != std::string::npos) {
            if (r->name == path.substr(0, slash))
                if (SceneObject* o = r->FindChild(path.substr(slash + 1))) return o;
            continue;
        }
        SceneObject* found = nullptr;
        // The visit carries on after a match, so the !found test is what keeps the first match
        // instead of the last.
        r->ForEachInTree([&](SceneObject& o) {
            if (!found && o.name == path) found = &o;
        });
        if (found) return found;
    }
    return nullptr;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

ScriptRunner& ScriptRunner::Install(World& world, const std::string& path) {
    UiScript script;
    std::string error;
    bool ok = UiScript::Load(path, script, error);
    script.fileName = path;
    // A failed load still installs a runner, with no commands, so the caller has an exit code to
    // read. FailLoad must follow at once: an unfinished runner with an empty list would report a
    // pass on its first frame.
    ScriptRunner& runner = Install(world, ok ? std::move(script) : UiScript{path, {}});
    if (!ok) runner.FailLoad(error);
    return runner;
}

ScriptRunner& ScriptRunner::Install(World& world, UiScript script) {
    // The constructor is private, which std::make_unique could not call. The world owns the
    // runner, so the returned reference is good only while the world keeps it.
    ScriptRunner& r = world.OwnSystem(std::unique_ptr<ScriptRunner>(new ScriptRunner(world, std::move(script))));
    // Ahead of the UI in the input phase, so a scripted press is routed in the frame it is made.
    if (UiSystem* ui = UiSystem::Of(world)) {
        world.RemoveSystem(ui);
        world.AddSystem(ui);
    }
    return r;
}

ScriptRunner::ScriptRunner(World& world, UiScript script) : world_(world), script_(std::move(script)) {}

// Reaches into the world by reference, so the world must still be usable when the runner is
// destroyed.
ScriptRunner::~ScriptRunner() { world_.RemoveSystem(this); }

void ScriptRunner::FailLoad(const std::string& message) {
    finished_ = true;
    exitCode_ = 1;
    failure_ = "script " + message;
    Log(failure_);
}

// Setting finished_ stops the loop in OnInput, so the first failure is the one that is kept and
// reported.
void ScriptRunner::Fail(const UiScript::Command& c, const std::string& expected, const std::string& found) {
    finished_ = true;
    exitCode_ = 1;
    failure_ = "script " + script_.fileName + ":" + std::to_string(c.line) + ": `" + c.source + "` failed: expected " +
               expected + ", found " + found;
    Log(failure_);
}

// Finds the point to press and presses it. An object with a Selectable is tried first, then an
// immediate-mode button with that label; a click at a position uses its point unchecked. Returns
// false in every case, since the command has either failed or must stay current until OnInput
// releases the button.
bool ScriptRunner::StartClick(const UiScript::Command& c) {
    Vector2 at = c.at;
    if (c.kind == UiScript::Command::Kind::Click) {
        UiSystem* ui = UiSystem::Of(world_);
        SceneObject* o = FindAny(world_, c.target);
        // Tested before the button search, so an inactive object fails here even if an
        // immediate-mode button has the same label.
        if (o && !o->ActiveInHierarchy()) {
            Fail(c, "an active button at " + c.target, "it inactive");
            return false;
        }
        Selectable* s = o ? o->GetComponent<Selectable>() : nullptr;
        if (o && s && ui) {
            UiRect r;
            if (!ui->ScreenRectOf(*o, r)) {
                Fail(c, "a button on screen at " + c.target, "it is not under an active canvas");
                return false;
            }
            at = r.Center();
            UiSystem::Hit hit = ui->HitTest(at);
            // The press goes in by position, so it would land on whatever is topmost there.
            // Requiring the hit to be this very Selectable makes a covered or disabled button fail
            // the script instead of clicking something else.
            if (hit.selectable != s) {
                std::string what = !s->IsInteractable() ? "it not interactable"
                                   : hit.object         ? "its centre covered by " + hit.object->Path()
                                                        : "nothing under its centre";
                Fail(c, "a clickable button at " + c.target, what);
                return false;
            }
        } else {
            // An immediate-mode button with this label, as drawn last frame.
            const GuiSystem* gui = GuiSystem::Of(world_);
            const detail::GuiButtonRecord* found = nullptr;
            if (gui)
                for (const auto& b : gui->LastButtons())
                    if (b.label == c.target) found = &b;
            // The search above does not stop at a match, so with duplicate labels the last one in
            // the list is pressed.
            if (!found) {
                std::string what = o ? o->Path() + " has no Button" : "no object or GUI button of that name";
                if (o && !ui) what = "no UiSystem in this world";
                Fail(c, "a button at " + c.target, what);
                return false;
            }
            at = found->rect.Center();
        }
    }
    world_.input.SetMousePosition(at);
    world_.input.SetMouseButton(0, true);
    // Arms the release branch in OnInput. Pressed at clock 2.0 with a hold of 0.08, the button
    // goes up on the first later frame whose clock has reached 2.08.
    release_ = Release::Mouse;
    releaseAt_ = clock_ + c.seconds;
    return false;
}

bool ScriptRunner::Step(const UiScript::Command& c) {
    using Kind = UiScript::Command::Kind;
    switch (c.kind) {
        case Kind::Wait:
            // A negative waitUntil_ means the wait has not begun. The first visit sets the
            // deadline, say 2.0 + 0.5 = 2.5, and later visits compare against it; the 1e-9 absorbs
            // rounding from summing frame times. It goes back to -1 at the end so that the next
            // wait sets its own.
            if (waitUntil_ < 0) waitUntil_ = clock_ + c.seconds;
            if (clock_ + 1e-9 < waitUntil_) return false;
            waitUntil_ = -1;
            return true;
        case Kind::Click:
        case Kind::ClickAt:
            return StartClick(c);
        case Kind::Key:
            world_.input.SetKey(c.target, true);
            release_ = Release::Key;
            releaseKey_ = c.target;
            return false;
        case Kind::Axis:
            world_.input.SetAxis(c.target, c.amount);
            return true;
        case Kind::Tilt:
            // Picks z so that the vector has length 1: an amount of 0.6 gives x 0.6 and z -0.8.
            // The max keeps the square root valid for amounts beyond 1 or -1.
            world_.input.SetAcceleration({c.amount, 0, -std::sqrt(std::max(0.0f, 1 - c.amount * c.amount))}, true);
            return true;
        case Kind::Touch:
            touchAt_ = c.at;
            world_.input.SetTouches({{0, c.at, Input::Touch::Phase::Began}});
            release_ = Release::Touch;
            releaseAt_ = clock_ + c.seconds;
            return false;
        case Kind::ExpectAlpha: {
            SceneObject* o = FindAny(world_, c.target);
            // On an object with both, the Image is the one measured.
            const Graphic* g = o ? static_cast<const Graphic*>(o->GetComponent<Image>()) : nullptr;
            if (o && !g) g = o->GetComponent<Text>();
            if (!g) {
                Fail(c, "an Image or Text at " + c.target, o ? "an object without one" : "no such object");
                return false;
            }
            const float alpha = g->DrawColor().a;
            // With 0.5 expected, 0.49 passes and 0.47 fails.
            if (std::fabs(alpha - c.amount) > 0.02f) {
                char want[32], have[32];
                std::snprintf(want, sizeof want, "alpha %.2f", c.amount);
                std::snprintf(have, sizeof have, "alpha %.2f", alpha);
                Fail(c, want, have);
            }
            // Fail sets finished_, so this is true exactly when the expectation held. The other
            // checks end the same way.
            return !finished_;
        }
        case Kind::ExpectActive:
        case Kind::ExpectInactive: {
            SceneObject* o = FindAny(world_, c.target);
            bool wantActive = c.kind == Kind::ExpectActive;
            // A missing object fails both checks; absent does not count as inactive.
            if (!o) Fail(c, std::string(wantActive ? "an active" : "an inactive") + " object " + c.target, "no such object");
            else if (o->ActiveInHierarchy() != wantActive) Fail(c, c.target + (wantActive ? " active" : " inactive"), wantActive ? "it inactive" : "it active");
            return !finished_;
        }
        case Kind::ExpectText: {
            SceneObject* o = FindAny(world_, c.target);
            Text* t = o ? o->GetComponent<Text>() : nullptr;
            if (!t) {
                Fail(c, "a Text at " + c.target, o ? "an object without one" : "no such object");
                return false;
            }
            // The expected text loses its tags only if the Text interprets them; otherwise tags
            // are literal on both sides.
            std::string shown = t->VisibleText(), wanted = t->richText ? RichText::Strip(c.value) : c.value;
            // A player cannot see spaces at the ends of a label (" $ 300"), and the script's text is trimmed.
            const size_t first = shown.find_first_not_of(" \t"), last = shown.find_last_not_of(" \t");
            shown = first == std::string::npos ? std::string() : shown.substr(first, last - first + 1);
            if (shown != wanted) Fail(c, "text " + Quote(wanted), Quote(shown));
            return !finished_;
        }
        case Kind::ExpectPref: {
            StoredSettings& prefs = StoredSettings::Current();
            // Checked first, so a key that was never stored fails by itself instead of through
            // whatever a read of it would give.
            if (!prefs.HasKey(c.target)) {
                Fail(c, c.target + " = " + c.value, "no stored value for " + c.target);
                return false;
            }
            bool isInt = false;
            for (const auto& e : prefs.List())
                if (e.key == c.target) isInt = e.kind == StoredSettings::Entry::Kind::Int;
            if (isInt) {
                int want = 0;
                // The whole expected value has to be a number: "12x" gets its own message rather
                // than being compared as 12.
                auto [end, ec] = std::from_chars(c.value.data(), c.value.data() + c.value.size(), want);
                int have = prefs.GetInt(c.target);
                if (c.value.empty() || ec != std::errc() || end != c.value.data() + c.value.size())
                    Fail(c, "a whole number to compare (" + c.target + " holds one)", Quote(c.value));
                else if (want != have)
                    Fail(c, c.target + " = " + c.value, std::to_string(have));
            } else if (prefs.GetText(c.target) != c.value) {
                Fail(c, c.target + " = " + Quote(c.value), Quote(prefs.GetText(c.target)));
            }
            return !finished_;
        }
        case Kind::Place: {
            SceneObject* o = FindAny(world_, c.target);
            if (!o) Fail(c, "an object " + c.target + " to place", "no such object");
            else o->GetTransform().SetPosition(c.position);  // physics takes a written transform as a teleport
            return !finished_;
        }
        case Kind::Screenshot:
            // A picture that cannot be taken is only logged, so the same script can pass without a
            // display.
            if (!screenshotHook)
                Logf("script %s:%d: screenshot %s: no display in this run; skipped", script_.fileName.c_str(), c.line,
                     c.target.c_str());
            else if (!screenshotHook(c.target))
                Logf("script %s:%d: screenshot %s could not be taken", script_.fileName.c_str(), c.line,
                     c.target.c_str());
            return true;
        case Kind::Quit:
            // Ends with exit code 0 and skips the commands that follow. The false return keeps
            // OnInput from moving on.
            finished_ = true;
            Logf("script %s: quit at line %d", script_.fileName.c_str(), c.line);
            return false;
    }
    return true;
}

void ScriptRunner::OnInput(World& world) {
    if (finished_) return;
    clock_ += world.time.unscaledDeltaTime;
    // A click holds the button over the frames of its hold time (at least the one after the press),
    // then lets go; the game gets the release frame to react. A key is let go on the next frame.
    if (release_ == Release::Mouse) {
        if (clock_ + 1e-9 < releaseAt_) return;
        world.input.SetMouseButton(0, false);
        release_ = Release::None;
        // Step returned false for the press, so the command is completed here. Returning straight
        // after keeps the next command out of the release frame.
        ++next_;
        return;
    }
    if (release_ == Release::Touch) {
        // The finger stays still over its hold time, is lifted, and is gone the frame after.
        const bool lift = clock_ + 1e-9 >= releaseAt_;
        world.input.SetTouches({{0, touchAt_, lift ? Input::Touch::Phase::Ended : Input::Touch::Phase::Stationary}});
        if (!lift) return;
        release_ = Release::None;
        liftedTouch_ = true;
        ++next_;
        return;
    }
    // Unlike the branches above, this one does not return: the touches are cleared and the next
    // command runs in the same frame.
    if (liftedTouch_) {
        world.input.SetTouches({});
        liftedTouch_ = false;
    }
    if (release_ == Release::Key) {
        world.input.SetKey(releaseKey_, false);
        release_ = Release::None;
        ++next_;
        return;
    }
    // Commands that finish at once run back to back in one frame, so an expectation right after an
    // axis command is checked before the rest of the world has reacted to it.
    while (!finished_ && next_ < script_.commands.size()) {
        if (!Step(script_.commands[next_])) return;
        ++next_;
    }
    if (!finished_) {
        finished_ = true;
        Logf("script %s: passed (%zu commands)", script_.fileName.c_str(), script_.commands.size());
    }
}

}  // namespace kora
