#pragma once
// How the local ad network behaves, from content/assets/LocalAdNetwork.json: load delay, failure
// rate, count-downs and the reward it reports. Applied once by LocalAdOverlay::Install; a missing
// or bad file keeps the network's defaults (one log line names the file).

#include <string>
#include <vector>

#include "platform/storage/DataAsset.h"

namespace kora {

class LocalAdNetworkConfig : public DataAsset<LocalAdNetworkConfig> {
public:
    static constexpr const char* kAssetName = "LocalAdNetwork";
    float loadDelaySeconds = 1;             // request → loaded or failed
    float failureRate = 0;                  // 0..1
    float interstitialSeconds = 5;          // before an interstitial can be closed
    float rewardedSeconds = 15;             // a rewarded video pays once watched this long
    std::string rewardType = "coins";
    float rewardAmount = 10;
    std::vector<std::string> readyAdapters = {"LocalAdNetwork"};
    std::vector<std::string> notReadyAdapters;

    static void Fields(FieldVisitor& f, LocalAdNetworkConfig& c);

    // Hands these values to LocalAdNetwork::Get().
    void Apply() const;
};

}  // namespace kora
