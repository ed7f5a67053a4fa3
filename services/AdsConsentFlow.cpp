#include "services/AdsConsentFlow.h"

#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/ConsentDialogs.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(AdsConsentFlow);
KORA_UI_ACTION(AdsConsentFlow, ShowPrivacyDialog);
KORA_UI_ACTION(AdsConsentFlow, ShowStartUpGDPRComplince);
KORA_UI_ACTION(AdsConsentFlow, TermsOfServiceDialogClosed);

bool AdsConsentFlow::userConsent = false;

void AdsConsentFlow::Fields(FieldVisitor& f, AdsConsentFlow& c) {
    f("termAndServicesLink", c.termAndServicesLink);
    f("privacyPolicyLink", c.privacyPolicyLink);
    f("adNetworkPrivacyLink", c.adNetworkPrivacyLink);
    f("secondNetworkPrivacyLink", c.secondNetworkPrivacyLink);
    f("thirdNetworkPrivacyLink", c.thirdNetworkPrivacyLink);
    f("analyticsPrivacyLink", c.analyticsPrivacyLink);
    f("adsFacade", c.adsFacade);
}

void AdsConsentFlow::OnCreated() {
    World& world = GetWorld();
    if (world.time.frameCount == 0) return;  // the launch: the scene came before the first frame
    // Back in the first scene later in the run (the in-game menu's "main menu"): the launch is
    // over and the player wants the menu. The one frame this scene is on screen shows its sky
    // only: the dialog is never built.
    laterEntry_ = true;
    Owner().SetActive(false);
    world.Destroy(&Owner());
    world.LoadScene(kMenuScene);
}

void AdsConsentFlow::OnStart() {
    if (laterEntry_) return;
    GetWorld().SurviveSceneLoads(&Owner());
    userConsent = false;
    if (StoredSettings::Current().GetInt(kShownKey, 0) != 0)
        TermsOfServiceDialogClosed();
    else
        ShowStartUpGDPRComplince();
}

void AdsConsentFlow::ShowStartUpGDPRComplince() {
    Handle<AdsConsentFlow> self(this);
    ConsentDialogs::ShowTerms(GetWorld(), termAndServicesLink, privacyPolicyLink, [self] {
        if (self) self->TermsOfServiceDialogClosed();
    });
    // Stored while the dialog is still open: a player who quits here is not asked again.
    StoredSettings::Current().SetInt(kShownKey, 1);
}

void AdsConsentFlow::TermsOfServiceDialogClosed() {
    Log("Accepted Terms of Service");
    SetConsent(true);
    if (adsFacade) adsFacade->SendMessage("InitializeMobileAds");
    GetWorld().LoadScene(1);
}

void AdsConsentFlow::ShowPrivacyDialog() { StartRoutine("ShowGDPRConsentDialogAndWait", ShowGDPRConsentDialogAndWait()); }

Routine AdsConsentFlow::ShowGDPRConsentDialogAndWait() {
    std::vector<ConsentDialogs::Section> sections = {
        {kConsentSection, "Ads Personalization",
         "When enabled, you'll see ads that are more relevant to you. Otherwise, you will still receive ads, but "
         "they will no longer be tailored toward you.",
         true}};
    std::vector<std::string> links = {adNetworkPrivacyLink, secondNetworkPrivacyLink, privacyPolicyLink,
                                      thirdNetworkPrivacyLink, analyticsPrivacyLink};
    auto waiter = ConsentDialogs::ShowConsent(GetWorld(), std::move(sections), std::move(links));
    while (!waiter->closed) co_await WaitFrame();
    const bool yes = ConsentDialogs::GetConsentState(kConsentSection) == ConsentDialogs::ConsentState::Yes;
    SetConsent(yes);
    StoredSettings::Current().SetInt(kSecondNetworkConsentKey, yes ? 1 : 0);
}

void AdsConsentFlow::SetConsent(bool personalised) {
    userConsent = personalised;
    StoredSettings::Current().SetInt(kUserConsentKey, personalised ? 1 : 0);
}

}  // namespace kora
