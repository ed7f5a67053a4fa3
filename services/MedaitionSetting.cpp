/*
 * Ties the ad identifiers to their field names and gives callers a reference that is usable even
 * without a loaded asset.
 */
#include "services/MedaitionSetting.h"

namespace kora {

KORA_REGISTER_DATA_ASSET(MedaitionSetting);

void MedaitionSetting::Fields(FieldVisitor& f, MedaitionSetting& m) {
    f("admobApId", m.admobApId);
    f("admobBannerAdId", m.admobBannerAdId);
    f("admobIntertetitalAdId", m.admobIntertetitalAdId);
    f("admobRewardedAdId", m.admobRewardedAdId);
    f("testAdDeviceId", m.testAdDeviceId);
}

const MedaitionSetting& MedaitionSetting::Get() {
    // Static because Get() returns a reference, which must outlive the call.
    static const MedaitionSetting empty;
    const MedaitionSetting* loaded = Instance();
    return loaded ? *loaded : empty;
}

}  // namespace kora
