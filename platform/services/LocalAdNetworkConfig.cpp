/*
 * Pairs each setting of the local ad network with its name for loading, and copies the values into
 * the running network as one complete Settings.
 */
#include "platform/services/LocalAdNetworkConfig.h"

#include "platform/services/LocalAdNetwork.h"

namespace kora {

KORA_REGISTER_DATA_ASSET(LocalAdNetworkConfig);

void LocalAdNetworkConfig::Fields(FieldVisitor& f, LocalAdNetworkConfig& c) {
    f("loadDelaySeconds", c.loadDelaySeconds);
    f("failureRate", c.failureRate);
    f("interstitialSeconds", c.interstitialSeconds);
    f("rewardedSeconds", c.rewardedSeconds);
    f("rewardType", c.rewardType);
    f("rewardAmount", c.rewardAmount);
    f("readyAdapters", c.readyAdapters);
    f("notReadyAdapters", c.notReadyAdapters);
}

// The seed is not among the fields, so it stays 0 and Configure leaves the random generator alone.
void LocalAdNetworkConfig::Apply() const {
    LocalAdNetwork::Settings s;
    s.loadDelaySeconds = loadDelaySeconds;
    s.failureRate = failureRate;
    s.interstitialSeconds = interstitialSeconds;
    s.rewardedSeconds = rewardedSeconds;
    s.rewardType = rewardType;
    s.rewardAmount = rewardAmount;
    // Settings starts with a default adapter, which would otherwise be listed beside the
    // configured ones.
    s.adapters.clear();
    for (const auto& name : readyAdapters) s.adapters.push_back({name, AdapterStatus::State::Ready});
    for (const auto& name : notReadyAdapters) s.adapters.push_back({name, AdapterStatus::State::NotReady});
    LocalAdNetwork::Get().Configure(s);
}

}  // namespace kora
