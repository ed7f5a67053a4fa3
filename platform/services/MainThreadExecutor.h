#pragma once
// The advertising network's hand-off to the game's main thread. Work queued from any thread runs,
// in the order it was queued, during the next frame's update (this component's OnFrame), never on
// the thread that queued it. Work queued while the queue is being run waits for the frame after.
//
//     MainThreadExecutor::Install(world);                 // once; the carrier survives scene loads
//     MainThreadExecutor::ExecuteInUpdate([self] { ... }); // from the network's thread
//
// The queue is process-wide: work queued with no world running waits for the next executor that
// runs a frame. Queued work must not hold raw pointers into the game: capture handles and test them.

#include <cstddef>
#include <functional>

#include "platform/core/Component.h"

namespace kora {

class World;

class MainThreadExecutor : public Component {
public:
    // Thread-safe.
    static void ExecuteInUpdate(std::function<void()> work);
    // The world's executor, created on an object of its own that survives scene loads when the
    // world has none yet.
    static MainThreadExecutor& Install(World& world);
    // Work queued and not yet run (thread-safe).
    static size_t Pending();
    // Drops what is queued (tests).
    static void Clear();

    void OnFrame() override;
};

}  // namespace kora
