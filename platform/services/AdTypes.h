#pragma once
// The vocabulary the game and the ad network share: formats, screen positions, requests and the
// events an ad reports.

#include <map>
#include <string>
#include <vector>

namespace kora {

enum class AdFormat { Banner, Rectangle, Interstitial, Rewarded };

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// What one load asks for. Built anew for every load; the ad keeps the one it was loaded with.
struct AdRequest {
    bool tagForChildDirectedTreatment = false;
    std::map<std::string, std::string> extras;  // network extras, e.g. "npa" → "1"
    std::vector<std::string> testDevices;
};

enum class AdEventKind { Loaded, FailedToLoad, Opening, Closed, LeftApplication, FailedToShow, UserEarnedReward };

struct AdEvent {
    AdEventKind kind = AdEventKind::Loaded;
    std::string message;     // FailedToLoad, FailedToShow: why
    std::string rewardType;  // UserEarnedReward
    double rewardAmount = 0;
};

struct AdapterStatus {
    std::string name;
    enum class State { NotReady, Ready } state = State::Ready;
};

// Reference sizes of the two banner kinds, in layout units of the 1280 × 720 reference screen.
constexpr float kBannerWidth = 320, kBannerHeight = 50;
constexpr float kRectangleWidth = 300, kRectangleHeight = 250;

}  // namespace kora
