// The registration points that the facade and the connectivity checker fill in.
#include "platform/services/Connectivity.h"
#include "platform/services/RewardedVideoService.h"

namespace kora {
namespace {

// Returns a reference to the pointer itself, so one function serves both reading and setting. The
// slot does not own the service, so its owner must clear it before destroying the service.
RewardedVideoService*& CurrentVideo() {
    static RewardedVideoService* service = nullptr;
    return service;
}

Connectivity::Checker& CurrentChecker() {
    static Connectivity::Checker checker;
    return checker;
}

}  // namespace

RewardedVideoService* RewardedVideoService::Current() { return CurrentVideo(); }
void RewardedVideoService::SetCurrent(RewardedVideoService* service) { CurrentVideo() = service; }

void Connectivity::SetChecker(Checker checker) { CurrentChecker() = std::move(checker); }
bool Connectivity::HasChecker() { return static_cast<bool>(CurrentChecker()); }
bool Connectivity::HasConnection(World& world) {
    Checker& checker = CurrentChecker();
    // With no checker set the answer is false; calling an empty std::function would throw.
    return checker && checker(world);
}

}  // namespace kora
