#include "platform/services/MainThreadExecutor.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(MainThreadExecutor);

namespace {
struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
};
Queue& Q() {
    static Queue queue;
    return queue;
}
}  // namespace

void MainThreadExecutor::ExecuteInUpdate(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(Q().mutex);
    Q().work.push_back(std::move(work));
}

MainThreadExecutor& MainThreadExecutor::Install(World& world) {
    if (auto* existing = world.FindComponent<MainThreadExecutor>(true)) return *existing;
    SceneObject* carrier = world.CreateObject("MainThreadExecutor");
    world.SurviveSceneLoads(carrier);
    return *carrier->AddComponent<MainThreadExecutor>();
}

size_t MainThreadExecutor::Pending() {
    std::lock_guard lock(Q().mutex);
    return Q().work.size();
}

void MainThreadExecutor::Clear() {
    std::deque<std::function<void()>> dropped;  // destroyed outside the lock: captures may be heavy
    std::lock_guard lock(Q().mutex);
    dropped.swap(Q().work);
}

void MainThreadExecutor::OnFrame() {
    // Take this frame's batch at once, so the reporting threads are never blocked by game work and
    // work queued by the batch itself waits for the next frame.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(Q().mutex);
        batch.swap(Q().work);
    }
    for (auto& work : batch) work();
}

}  // namespace kora
