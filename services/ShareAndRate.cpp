/*
 * Builds a share text from subject and body, copies it to the clipboard, and opens the store page
 * on request. OnCreated fills in empty texts from the stored settings, so sharing works from the
 * fields alone, while RateUs reads its address at each press.
 */
#include "services/ShareAndRate.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/Device.h"
#include "platform/services/LocalServicesOverlay.h"
#include "platform/services/ServiceRecord.h"
#include "platform/services/Toasts.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(ShareAndRate);
KORA_UI_ACTION(ShareAndRate, OnAndroidTextSharingClick);
KORA_UI_ACTION(ShareAndRate, OniOSTextSharingClick);
KORA_UI_ACTION(ShareAndRate, RateUs);

void ShareAndRate::Fields(FieldVisitor& f, ShareAndRate& c) {
    f("subject", c.subject);
    f("body", c.body);
}

void ShareAndRate::OnCreated() {
    LocalServicesOverlay::Ensure(GetWorld());
    StoredSettings& settings = StoredSettings::Current();
    if (subject.empty()) subject = settings.GetText("GameName");
    if (subject.empty()) subject = "Kora RC";
    // Read once, here: a store address changed later reaches RateUs but not the shared body. It
    // may also stay empty.
    if (body.empty()) body = settings.GetText(kStoreKey);
}

// With subject "Kora RC" and an empty body the result is just "Kora RC", without a trailing line
// break.
std::string ShareAndRate::SharedText() const { return body.empty() ? subject : subject + "\n" + body; }

void ShareAndRate::OnAndroidTextSharingClick() { StartRoutine(ShareAndroidText()); }

Routine ShareAndRate::ShareAndroidText() {
    co_await WaitEndOfFrame();
    // Built after the wait, so the text reflects the fields as they are at the end of the frame,
    // not at the press.
    std::string text = SharedText();
    Device::SetClipboard(text);
    ServiceRecord::Add("shared to the clipboard: " + ServiceRecord::Printable(text));
    Toasts::Show("Copied to the clipboard (local share)");
}

void ShareAndRate::RateUs() {
    std::string address = StoredSettings::Current().GetText(kStoreKey);
    if (address.empty()) {
        Log(std::string("RateUs: no store page (the stored setting \"") + kStoreKey + "\" is empty)");
        Toasts::Show("No store page set");
        return;
    }
    if (!AddressOpener::Open(address)) Toasts::Show("The store page could not be opened");
}

}  // namespace kora
