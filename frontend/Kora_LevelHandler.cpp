/*
 * Keeps which game modes the player owns and sells the others for coins. Ownership lives in the
 * stored settings, one key per mode, and Check brings the mode objects and their price labels into
 * line with it. BuyMode charges and grants in one atomic step, then goes through Purchase, which
 * refreshes the mode and calls Check. A refused purchase shows the message panel instead.
 */
#include "frontend/Kora_LevelHandler.h"

#include "frontend/Kora_Error.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_LevelHandler);
KORA_UI_ACTION(Kora_LevelHandler, Check);
KORA_UI_ACTION(Kora_LevelHandler, Purchase);
static const bool kora_ui_action_LevelHandler_BuyMode =
    UiActions::Register<Kora_LevelHandler>("BuyMode", &Kora_LevelHandler::Buy);

namespace {
constexpr const char* kCoinsKey = "PlayerCoins";
constexpr const char* kPriceLabel = "Price Label";
}  // namespace

void Kora_LevelHandler::Fields(FieldVisitor& f, Kora_LevelHandler& c) {
    f("modes", c.modes);
    f("levels", c.levels);
    f("modePrices", c.modePrices);
    f("notEnoughCoinsText", c.notEnoughCoinsText);
}

std::string Kora_LevelHandler::Key(int index) { return "OwnedModeIndex" + std::to_string(index); }

// The key's presence is what counts, not its value; storing 0 would still mean owned.
bool Kora_LevelHandler::Owns(int index) { return StoredSettings::Current().HasKey(Key(index)); }

// A mode without an entry in modePrices costs 0.
int Kora_LevelHandler::PriceOf(int index) const {
    return index >= 0 && index < static_cast<int>(modePrices.size()) ? modePrices[static_cast<size_t>(index)] : 0;
}

void Kora_LevelHandler::OnCreated() {
    StoredSettings& store = StoredSettings::Current();
    // Modes 0 and 1 are owned from the start; existing keys are left alone.
    for (int i : {0, 1})
        if (!store.HasKey(Key(i))) store.SetInt(Key(i), 1);
}

void Kora_LevelHandler::Check() {
    for (size_t i = 0; i < modes.size(); ++i) {
        SceneObject* mode = modes[i].Get();
        // An empty slot is skipped but keeps its number, so later modes still match their keys and
        // prices.
        if (!mode) continue;
        const int index = static_cast<int>(i);
        const bool owned = Owns(index);
        // A 3D mode object takes hits through its box; a menu button takes presses.
        if (auto* box = mode->GetComponent<BoxCollider>()) box->SetEnabled(owned);
        if (auto* button = mode->GetComponent<Button>()) button->interactable = owned;
        if (SceneObject* label = mode->FindChild(kPriceLabel)) {
            label->SetActive(!owned);
            if (Text* price = label->GetComponentInChildren<Text>(true); price && !owned)
                price->text = std::to_string(PriceOf(index));
        }
    }
}

// Grants without charging; BuyMode calls it only once the coins are taken.
void Kora_LevelHandler::Purchase(int index) {
    if (index < 0 || index >= static_cast<int>(modes.size())) {
        Logf("Kora_LevelHandler: no mode %d to grant", index);
        return;
    }
    StoredSettings::Current().SetInt(Key(index), 1);
    if (SceneObject* mode = modes[static_cast<size_t>(index)].Get()) {
        mode->SetActive(false);
        mode->SetActive(true);  // its own enabling logic runs afresh
    }
    Check();
}

bool Kora_LevelHandler::BuyMode(int index) {
    if (index < 0 || index >= static_cast<int>(modes.size())) {
        Logf("Kora_LevelHandler: no mode %d to buy", index);
        return false;
    }
    if (Owns(index)) return true;  // bought before: nothing is charged twice
    StoredSettings& store = StoredSettings::Current();
    const int price = PriceOf(index);
    bool bought = false;
    // Charge and grant belong together: a stop between them must not cost coins without giving the
    // mode. With 500 coins and a price of 300, 200 remain and the key is set; with 200 coins the
    // function returns before writing anything.
    store.Atomically([&] {
        const int balance = store.GetInt(kCoinsKey, 0);
        // A negative balance or price buys nothing; balance >= price >= 0 cannot overflow below.
        if (price < 0 || balance < price) return;
        store.SetInt(kCoinsKey, balance - price);
        if (betweenChargeAndGrantForTests) betweenChargeAndGrantForTests();
        store.SetInt(Key(index), 1);
        bought = true;
    });
    if (!bought) {
        if (Kora_Error* error = Kora_Error::Instance()) {
            error->ShowError(notEnoughCoinsText, Kora_Error::ErrorType::NotEnoughCoins);
            // Close right after ShowError starts the panel's countdown, so the message goes away
            // by itself.
            error->Close();
        }
        return false;
    }
    Purchase(index);
    return true;
}

}  // namespace kora
