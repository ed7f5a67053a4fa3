#pragma once
// The identifiers of the game's ad account, read from content/assets/MedaitionSetting.json (no
// identifier is built into the program). A missing or bad file leaves them empty, with one log line;
// the local ad network serves test ads whatever the units say.

#include <string>

#include "platform/storage/DataAsset.h"

namespace kora {

class MedaitionSetting : public DataAsset<MedaitionSetting> {
public:
    static constexpr const char* kAssetName = "MedaitionSetting";
    std::string admobApId;              // the application's identifier with the network; not read by the game
    std::string admobBannerAdId;        // every banner and the medium rectangle
    std::string admobIntertetitalAdId;  // the interstitial
    std::string admobRewardedAdId;      // the rewarded video
    std::string testAdDeviceId;         // registered as the test device in every request

    static void Fields(FieldVisitor& f, MedaitionSetting& m);

    // The loaded identifiers, or empty ones when the file cannot be read.
    static const MedaitionSetting& Get();
};

}  // namespace kora
