#pragma once
// What the game needs of the advertising facade to pay for a watched video. The facade registers
// itself with SetCurrent when it is created and unregisters (SetCurrent(nullptr)) when destroyed.
//
// The contract of Show, which the facade keeps whatever the ad network does:
//   - onReward runs at most once per Show, on the main thread, and only when the video was
//     watched to the end; closing it early never pays;
//   - onClosed runs exactly once per Show, on the main thread, after onReward when there was one:
//     when the video closes, and also when no video could be shown (not loaded, failed to show,
//     no network), so a caller waiting for it is never left hanging;
//   - neither runs inside Show itself (they come in a later frame), so a caller may set up its
//     own state after calling Show.

#include <functional>

namespace kora {

class RewardedVideoService {
public:
    virtual ~RewardedVideoService() = default;

    // True when a rewarded video is loaded and Show would play it.
    virtual bool IsRewardedVideoReady() const = 0;
    virtual void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed) = 0;

    // The registered facade; null while none is up (then nothing can pay).
    static RewardedVideoService* Current();
    static void SetCurrent(RewardedVideoService* service);
};

}  // namespace kora
