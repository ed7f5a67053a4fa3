#pragma once
// The local consent-dialog package: a terms-of-service dialog and a consent dialog with on/off
// sections, drawn on a canvas of their own over the current scene (the object "ConsentDialogs",
// which leaves with the scene), and the player's choices kept in the stored settings under
// "ConsentDialogs." + section identifier: 1 yes, 0 no, missing when never chosen.
//
// Each dialog says on screen that it is the local stand-in. Closing a dialog is the player's act:
// the close buttons are ordinary canvas buttons, so a script or a test clicks
// "ConsentDialogs/Terms/Accept" or "ConsentDialogs/Consent/Close" as a finger would. Address
// buttons open their page through Device::OpenAddress (http and https only).
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class Text;
class World;

class ConsentDialogs {
public:
    enum class ConsentState { NotChosen, No, Yes };

    struct Section {
        std::string id;
        std::string title;
        std::string description;
        bool initiallyOn = true;  // the toggle when the dialog opens
    };

    // What a routine waits on: `closed` turns true when the player closes the dialog.
    struct Waiter {
        bool closed = false;
    };

    // Shows the terms dialog over the current scene; `onClosed` runs once, when the player
    // accepts it. Replaces a dialog already open (that one's handler never runs).
    static void ShowTerms(World& world, std::string termsAddress, std::string privacyAddress,
                          std::function<void()> onClosed);
    // Shows the consent dialog. Each section's toggle starts as the section says; closing stores
    // every section's final toggle and sets the waiter's `closed`.
    static std::shared_ptr<Waiter> ShowConsent(World& world, std::vector<Section> sections,
                                               std::vector<std::string> privacyAddresses);
    static ConsentState GetConsentState(std::string_view sectionId);

    static constexpr const char* kObjectName = "ConsentDialogs";
    static std::string StateKey(std::string_view sectionId);  // "ConsentDialogs." + id
};

// The component on the dialogs' canvas object: holds what the open dialog needs until it closes.
class ConsentDialogView : public Component {
public:
    static void Fields(FieldVisitor&, ConsentDialogView&) {}

    void CloseTerms();
    void CloseConsent();
    void Toggle(size_t section);
    bool SectionOn(size_t section) const { return section < toggles_.size() && toggles_[section]; }

private:
    friend class ConsentDialogs;
    void DrawToggle(size_t section);
    std::function<void()> onTermsClosed_;
    std::vector<ConsentDialogs::Section> sections_;
    std::vector<bool> toggles_;
    std::vector<Handle<Text>> toggleLabels_;
    std::shared_ptr<ConsentDialogs::Waiter> waiter_;
};

}  // namespace kora
