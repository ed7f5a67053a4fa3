#pragma once
// The way past the terms and into the game, in the first scene of the build. On the very first
// launch the terms dialog is shown; once it is accepted (and at every later launch, at once) the
// player's consent to personalised ads is recorded, the ad facade is told to start, and the first
// real scene (build index 1) replaces this one. ShowPrivacyDialog opens the consent dialog, whose
// choice holds for the rest of the run.
//
// The ad facade is met through names, not code: the flow sends it the named message
// "InitializeMobileAds" (on the object `adsFacade`), and keeps the consent where every ad request
// reads it, the stored int kUserConsentKey: 1 personalised ("npa" "0"), 0 non-personalised
// ("npa" "1"). The second ad network's adapter reads kSecondNetworkConsentKey the same way.
//
// The flow's object survives scene loads, so the privacy dialog stays reachable. The flow runs
// only when its scene is the launch scene (built before the first frame). When the first scene is
// entered again later in the run (the in-game menu's "main menu" is build index 0), the copy goes
// away and sends the player straight to "MainMenu": the terms and the splash belong to the
// launch only. (Its object is not to carry anything visible: it survives into every scene.)

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class SceneObject;

class AdsConsentFlow : public Component {
public:
    static constexpr const char* kConsentSection = "Ads";  // ADS_PERSONALIZATION_CONSENT
    static constexpr const char* kShownKey = "GDPRShown";
    static constexpr const char* kUserConsentKey = "AdsUserConsent";
    static constexpr const char* kSecondNetworkConsentKey = "AdsSecondNetworkConsent";
    static constexpr const char* kMenuScene = "MainMenu";

    std::string termAndServicesLink;        // the game's terms page
    std::string privacyPolicyLink;          // the game's privacy page
    std::string adNetworkPrivacyLink;       // the ad network that serves the game's ads
    std::string secondNetworkPrivacyLink;   // the network that is told the consent
    std::string thirdNetworkPrivacyLink;
    std::string analyticsPrivacyLink;
    Handle<SceneObject> adsFacade;          // the object carrying the ad facade

    // Consent to personalised ads for this run; false at launch.
    static bool userConsent;

    static void Fields(FieldVisitor& f, AdsConsentFlow& c);

    void OnCreated() override;
    void OnStart() override;

    void ShowStartUpGDPRComplince();
    void TermsOfServiceDialogClosed();
    void ShowPrivacyDialog();
    Routine ShowGDPRConsentDialogAndWait();

private:
    void SetConsent(bool personalised);

    bool laterEntry_ = false;
};

}  // namespace kora
