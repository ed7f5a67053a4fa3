#pragma once
// Share a text about the game and open its store page. A phone hands the text to its share
// sheet; the desktop has none, so the text goes to the clipboard and a toast says so. The store
// page is the stored setting "StorePageAddress", opened through the device's allow-listed opener
// (web addresses only).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Routine.h"

namespace kora {

class ShareAndRate : public Component {
public:
    std::string subject;  // empty: the setting "GameName", else "Kora RC"
    std::string body;     // empty: the setting "StorePageAddress"

    static void Fields(FieldVisitor& f, ShareAndRate& c);
    static constexpr const char* kStoreKey = "StorePageAddress";

    void OnCreated() override;

    void OnAndroidTextSharingClick();
    void OniOSTextSharingClick() {}
    void RateUs();

    // The text that sharing hands on.
    std::string SharedText() const;

private:
    Routine ShareAndroidText();
};

}  // namespace kora
