#pragma once
// The engine clock. Game time is scaled by timeScale (and capped per frame); real time is not.
// During a physics step, deltaTime reads the fixed step.

namespace kora {

struct TimeState {
    float deltaTime = 0;                // game seconds of this frame (fixed step inside physics steps)
    float unscaledDeltaTime = 0;        // real seconds of this frame
    double time = 0;                    // game seconds since start
    double unscaledTime = 0;            // real seconds since start
    float timeScale = 1;                // global; survives scene loads; 0 freezes game time
    float fixedDeltaTime = 0.02f;       // game seconds per physics step
    float maximumDeltaTime = 0.3333f;   // cap on one frame's game time, so a slow frame cannot spiral
    int maxStepsPerFrame = 8;           // cap on physics steps per frame
    long long frameCount = 0;
    int targetFrameRate = 60;           // the window's frame pacing; the headless runner uses --dt
    bool inPhysicsStep = false;
};

}  // namespace kora
