#pragma once
// Plays a UiScript against a running world through the player's own input path: clicks move the
// mouse to the element's centre, press it, hold it for the click's hold time (80 ms unless the line
// says otherwise) and release it, keys go down and up
// over two frames, all fed into world.input in the input phase. Expectations are checked between
// actions; the first that fails ends the run with exit code 1 and a message giving the file, line,
// the line itself, what was expected and what was found. Reaching the end or `quit` ends it with 0.
//     kora::ScriptRunner& runner = kora::ScriptRunner::Install(world, "content/scripts/ui_panels.txt");
//     while (!runner.Finished()) world.Tick(dt);
//     return runner.ExitCode();
// Install it after the window's system and it puts itself ahead of an installed UiSystem, so the
// UI sees each scripted press in the same frame.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/ui/UiScript.h"

namespace kora {

class ScriptRunner final : public WorldSystem {
public:
    // A new runner owned by the world. A file that cannot be read or parsed gives a runner that has
    // already failed (exit code 1). A finished runner does nothing more.
    static ScriptRunner& Install(World& world, const std::string& path);
    static ScriptRunner& Install(World& world, UiScript script);
    ~ScriptRunner() override;

    bool Finished() const { return finished_; }
    int ExitCode() const { return exitCode_; }
    const std::string& Failure() const { return failure_; }  // empty unless it failed

    // Takes a picture of the window into `file`; false if it could not. Unset headless.
    std::function<bool(const std::string& file)> screenshotHook;

    void OnInput(World& world) override;

private:
    ScriptRunner(World& world, UiScript script);
    void Fail(const UiScript::Command& c, const std::string& expected, const std::string& found);
    void FailLoad(const std::string& message);
    // Runs the current command; false when it needs more frames.
    bool Step(const UiScript::Command& c);
    bool StartClick(const UiScript::Command& c);

    World& world_;
    UiScript script_;
    size_t next_ = 0;
    double clock_ = 0;          // real seconds since the run started
    double waitUntil_ = -1;
    double releaseAt_ = 0;      // the held click lets go once the clock reaches this
    enum class Release { None, Mouse, Key, Touch } release_ = Release::None;
    Vector2 touchAt_;           // where the scripted finger is
    bool liftedTouch_ = false;  // the finger went up last frame: the next one has no touches
    std::string releaseKey_;
    bool finished_ = false;
    int exitCode_ = 0;
    std::string failure_;
};

}  // namespace kora
