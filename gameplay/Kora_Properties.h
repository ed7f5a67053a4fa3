#pragma once
// Game-wide settings of the gameplay core: thresholds, the play's time scale, sounds, the traffic
// layer and the advertising switches. A read-only data asset: content/assets/Kora_Properties.json.

#include <string>
#include <vector>

#include "platform/storage/DataAsset.h"

namespace kora {

class Kora_Properties : public DataAsset<Kora_Properties> {
public:
    static constexpr const char* kAssetName = "Kora_Properties";

    bool _1MMoneyForTesting = false;         // the main menu sets "PlayerCoins" to 100000 at every start
    float minimumSpeedForOverSpeed = 60;     // km/h: over-speed coins and near misses start here
    float timeScale = 1.2f;                  // engine time scale of normal play
    std::vector<std::string> mainMenuClips;  // music of the main menu (clip names)
    std::vector<std::string> gameplayClipsFreeRoam;
    std::vector<std::string> gameplayClipsHighway;
    std::string buttonClickAudioClip;        // clip names; empty: none
    std::string nearMissAudioClip;
    std::string labelSlideAudioClip;
    std::string earnedCoin;
    std::string energyBuzz;
    std::string lowBattery;
    std::string trafficCarsLayer;            // name of the physics layer of traffic cars
    bool useOrlaAdsForContinueTheGame = false;
    bool useOrlaAdsForFreeCoins = false;
    int freeCoinsAmount = 1000;
    float coolDownTimeForSecondAd = 60;      // seconds between two rewarded continues

    static void Fields(FieldVisitor& f, Kora_Properties& p) {
        f("_1MMoneyForTesting", p._1MMoneyForTesting);
        f("minimumSpeedForOverSpeed", p.minimumSpeedForOverSpeed);
        f("timeScale", p.timeScale);
        f("mainMenuClips", p.mainMenuClips);
        f("gameplayClipsFreeRoam", p.gameplayClipsFreeRoam);
        f("gameplayClipsHighway", p.gameplayClipsHighway);
        f("buttonClickAudioClip", p.buttonClickAudioClip);
        f("nearMissAudioClip", p.nearMissAudioClip);
        f("labelSlideAudioClip", p.labelSlideAudioClip);
        f("earnedCoin", p.earnedCoin);
        f("energyBuzz", p.energyBuzz);
        f("lowBattery", p.lowBattery);
        f("trafficCarsLayer", p.trafficCarsLayer);
        f("useOrlaAdsForContinueTheGame", p.useOrlaAdsForContinueTheGame);
        f("useOrlaAdsForFreeCoins", p.useOrlaAdsForFreeCoins);
        f("freeCoinsAmount", p.freeCoinsAmount);
        f("coolDownTimeForSecondAd", p.coolDownTimeForSecondAd);
    }
};

}  // namespace kora
