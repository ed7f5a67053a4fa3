/*
 * Builds the terms dialog and the privacy consent dialog out of UI objects, and stores and reads
 * back the consent choices. Both dialogs start in Open, which makes the canvas, the panel and the
 * ConsentDialogView that holds the dialog's state; the helpers then place each element for
 * landscape and, where needed, add a second rectangle for portrait. Buttons call back into the
 * view. CloseTerms runs the caller's handler, while CloseConsent stores every toggle and then
 * marks the shared waiter closed. GetConsentState reads the same keys later.
 */
#include "platform/services/ConsentDialogs.h"

#include <algorithm>
#include <utility>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PortraitRect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(ConsentDialogView);

namespace {

constexpr int kOverScene = 900;  // above the scene's canvases, below the save notice
const Color kPanel = Color(0.05f, 0.06f, 0.08f, 0.94f);
const Color kAccent = Color::Hex(0xff8c14);
const Color kLink = Color::Hex(0x2b3140);
const char* kLocalNote = "Local consent dialog of this build: nothing is sent anywhere.";

// The anchor doubles as the pivot, so `position` is measured between matching points of parent and
// box. With anchor (0.5, 1) and position (0, -28), the top edge of the box hangs 28 units below
// the parent's top, centred.
SceneObject* Box(World& world, SceneObject* parent, const char* name, Vector2 anchor, Vector2 position,
                 Vector2 size) {
    SceneObject* o = world.CreateObject(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->SetAnchors(anchor, anchor);
    r->pivot = {anchor.x, anchor.y, 0};
    r->anchoredPosition = {position.x, position.y, 0};
    r->sizeDelta = {size.x, size.y, 0};
    return o;
}

Text* Label(World& world, SceneObject* parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
            std::string text, float fontSize, bool bold, Text::Alignment alignment) {
    auto* t = Box(world, parent, name, anchor, position, size)->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->bold = bold;
    t->alignment = alignment;
    t->richText = false;  // addresses and texts come from settings, not markup
    return t;
}

// Returns the text and not the button, so that a caller can change the caption later; ButtonOf
// leads back to the button object when its rectangle is needed.
Text* ButtonWith(World& world, SceneObject* parent, const char* name, Vector2 anchor, Vector2 position,
                 Vector2 size, std::string text, Color color, std::function<void()> onClick) {
    SceneObject* o = Box(world, parent, name, anchor, position, size);
    auto* image = o->AddComponent<Image>();
    image->sprite = "RoundedPanel";
    image->color = color;
    o->AddComponent<Button>()->AddListener(std::move(onClick));
    SceneObject* l = world.CreateObject("Label", o);
    l->AddComponent<RectTransform>()->Stretch(6);
    auto* t = l->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = 26;
    t->bold = true;
    t->alignment = Text::Alignment::MiddleCenter;
    t->richText = false;
    t->wrap = false;
    t->bestFit = true;
    return t;
}

// Where `o` goes on a portrait screen. The dialogs are written for the 1280x720 landscape canvas; a
// phone held upright is only about 720 units wide there (less on a long phone), so each dialog
// stretches across the screen, less a margin, and stacks what sat side by side.
void Upright(SceneObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position, Vector2 size) {
    // The portrait values live in a component of their own beside the RectTransform that Box
    // filled, so the landscape layout stays untouched.
    auto* p = o->AddComponent<PortraitRect>();
    p->anchorMin = {anchorMin.x, anchorMin.y, 0};
    p->anchorMax = {anchorMax.x, anchorMax.y, 0};
    p->pivot = {pivot.x, pivot.y, 0};
    p->anchoredPosition = {position.x, position.y, 0};
    p->sizeDelta = {size.x, size.y, 0};
}
// The same across the width of the parent, `inset` canvas units in from each side, hanging `top`
// units below its top edge.
void UprightRow(SceneObject* o, float top, float height, float inset) {
    // The anchors span the parent's width, so a negative size shrinks the row: an inset of 20
    // gives -40, which is 20 units off each side. `top` is negative, as y grows upwards.
    Upright(o, {0, 1}, {1, 1}, {0.5f, 1}, {0, top}, {-2 * inset, height});
}
SceneObject* ButtonOf(Text* label) {
    // Relies on ButtonWith putting the label directly under the button object. A Text made by
    // Label has no such wrapper, so its own Owner() is used instead.
    return label->Owner().Parent();
}
constexpr float kUprightMargin = 24;  // canvas units between a portrait dialog and the screen's sides

// A fresh canvas for one dialog: a dimmed full screen that takes every touch, and a panel.
std::pair<ConsentDialogView*, SceneObject*> Open(World& world, const char* panelName, Vector2 panelSize,
                                                 float uprightHeight) {
    // Both dialogs use the same object name, so opening one replaces whichever is up.
    if (SceneObject* old = world.Find(ConsentDialogs::kObjectName)) world.Destroy(old);
    SceneObject* root = world.CreateObject(ConsentDialogs::kObjectName);
    root->AddComponent<Canvas>()->sortOrder = kOverScene;
    auto* view = root->AddComponent<ConsentDialogView>();

    SceneObject* dim = world.CreateObject("Dim", root);
    dim->AddComponent<RectTransform>()->Stretch();
    dim->AddComponent<Image>()->color = Color(0, 0, 0, 0.55f);  // raycast target: blocks the scene

    SceneObject* panel = Box(world, root, panelName, {0.5f, 0.5f}, {0, 0}, panelSize);
    auto* background = panel->AddComponent<Image>();
    background->sprite = "RoundedPanel";
    background->color = kPanel;
    // Stretched between the screen's sides: on a canvas 720 units wide the panel is 720 - 48 = 672
    // wide. The height is given by each dialog, since its rows stack differently in portrait.
    Upright(panel, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-2 * kUprightMargin, uprightHeight});
    Text* note = Label(world, panel, "LocalNote", {0.5f, 0}, {0, 14}, {panelSize.x - 40, 30}, kLocalNote, 20, false,
                       Text::Alignment::MiddleCenter);
    note->color = Color(1, 0.78f, 0.3f, 1);
    Upright(&note->Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-32, 52});  // two lines when it must
    return {view, panel};
}

std::string Shorten(const std::string& address) {
    // An address of up to 60 characters stays whole; a longer one becomes 57 characters plus three
    // dots, 60 again.
    return address.size() > 60 ? address.substr(0, 57) + "..." : address;
}

// "ads.example.com" of "https://ads.example.com/privacy": what a player recognises on a button.
std::string Host(const std::string& address) {
    size_t start = address.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    // Without "://" the search starts at 0. Without a later slash the count is huge and substr
    // stops at the end of the text, so a bare host comes back whole; a port, if there is one,
    // stays in.
    return address.substr(start, address.find('/', start) - start);
}

}  // namespace

// CloseConsent writes and GetConsentState reads through this one function. Changing the prefix
// would make choices already stored read as NotChosen.
std::string ConsentDialogs::StateKey(std::string_view sectionId) {
    return "ConsentDialogs." + std::string(sectionId);
}

// Returns at once; `onClosed` is kept in the view and runs when Accept is tapped. The link buttons
// open their pages without closing the dialog.
void ConsentDialogs::ShowTerms(World& world, std::string termsAddress, std::string privacyAddress,
                               std::function<void()> onClosed) {
    // Upright: the two links one above the other, the text wrapping into more lines.
    auto [view, panel] = Open(world, "Terms", {820, 470}, 620);
    view->onTermsClosed_ = std::move(onClosed);
    Text* title = Label(world, panel, "Title", {0.5f, 1}, {0, -28}, {760, 56}, "Welcome to Kora RC", 40, true,
                        Text::Alignment::MiddleCenter);
    title->bestFit = true;
    UprightRow(&title->Owner(), -28, 56, 20);
    Text* body = Label(world, panel, "Body", {0.5f, 1}, {0, -100}, {740, 110},
                       "Before you play, please read our Terms of Service and our Privacy Policy. By tapping "
                       "Accept you agree to both.",
                       27, false, Text::Alignment::UpperCenter);
    UprightRow(&body->Owner(), -96, 160, 24);
    auto open = [](std::string address) {
        // The address is captured by value because the tap comes long after this function has
        // returned.
        return [address] { Device::OpenAddress(address); };
    };
    // In landscape the two links are 360 wide and centred at -190 and +190, leaving a gap of 20
    // between them. In portrait this one ends at -236 - 64 = -300 and the next starts at -314.
    UprightRow(ButtonOf(ButtonWith(world, panel, "TermsLink", {0.5f, 1}, {-190, -230}, {360, 64}, "Terms of Service",
                                   kLink, open(termsAddress))),
               -236, 64, 40);
    UprightRow(ButtonOf(ButtonWith(world, panel, "PrivacyLink", {0.5f, 1}, {190, -230}, {360, 64}, "Privacy Policy",
                                   kLink, open(privacyAddress))),
               -314, 64, 40);
    Text* addresses = Label(world, panel, "Addresses", {0.5f, 1}, {0, -300}, {760, 30},
                            Shorten(termsAddress) + "   " + Shorten(privacyAddress), 18, false,
                            Text::Alignment::MiddleCenter);
    addresses->color = Color(0.7f, 0.74f, 0.8f, 1);
    UprightRow(&addresses->Owner(), -392, 56, 24);
    // The listener keeps a handle, not the raw pointer, and tests it before use, as the view can
    // be destroyed independently of the button's callback.
    Handle<ConsentDialogView> handle(view);
    ButtonWith(world, panel, "Accept", {0.5f, 0}, {0, 60}, {300, 76}, "Accept", kAccent, [handle] {
        if (handle) handle->CloseTerms();
    });
}

// Returns at once with a waiter the caller shares; its `closed` flag turns true when the player
// taps Close. The toggles begin at each section's initiallyOn value, and nothing is stored until
// then.
std::shared_ptr<ConsentDialogs::Waiter> ConsentDialogs::ShowConsent(World& world, std::vector<Section> sections,
                                                                   std::vector<std::string> privacyAddresses) {
    // Landscape: a section a row, the toggle beside its text, three address buttons a row.
    // Upright: the description under the section's title and toggle, two address buttons a row.
    constexpr float kRow = 150, kUprightRow = 220;
    // Adding one less than the row length rounds the division up: 7 addresses need 3 rows of three
    // or 4 rows of two, and none need no row.
    const size_t linkRows = (privacyAddresses.size() + 2) / 3, uprightLinkRows = (privacyAddresses.size() + 1) / 2;
    const float sectionCount = static_cast<float>(sections.size());
    // The fixed part covers the title, the links heading and the Close button. Two sections and
    // three addresses give 274 + 300 + 56 = 630 units, or 290 + 440 + 112 = 842 upright. A change
    // to a row's step must be matched here and in the positions below.
    const float height = 274 + kRow * sectionCount + 56 * static_cast<float>(linkRows);
    const float uprightHeight = 290 + kUprightRow * sectionCount + 56 * static_cast<float>(uprightLinkRows);
    auto [view, panel] = Open(world, "Consent", {900, height}, uprightHeight);
    // The list is moved, so its size was taken beforehand, and the code below reads the sections
    // from the view.
    view->sections_ = std::move(sections);
    view->waiter_ = std::make_shared<Waiter>();
    Handle<ConsentDialogView> handle(view);
    UprightRow(&Label(world, panel, "Title", {0.5f, 1}, {0, -24}, {840, 52}, "Your privacy", 38, true,
                      Text::Alignment::MiddleCenter)
                    ->Owner(),
               -24, 52, 20);
    // sections_, toggles_ and toggleLabels_ share one index, so each pass must add exactly one
    // toggle and one label.
    for (size_t i = 0; i < view->sections_.size(); ++i) {
        const Section& s = view->sections_[i];
        const float index = static_cast<float>(i);
        SceneObject* row = Box(world, panel, ("Section" + std::to_string(i)).c_str(), {0.5f, 1},
                               {0, -86 - kRow * index}, {840, 140});
        // Each row is 10 units shorter than its step, which leaves the gap: upright, section 1
        // starts at -306 and is 210 high, ending at -516, and section 2 would start at -526.
        UprightRow(row, -86 - kUprightRow * index, kUprightRow - 10, 30);
        Text* title = Label(world, row, "Title", {0, 1}, {0, 0}, {640, 40}, s.title, 30, true,
                            Text::Alignment::MiddleLeft);
        title->bestFit = true;
        // The 190 units kept free on the right hold the 170 wide toggle and a gap of 20.
        Upright(&title->Owner(), {0, 1}, {1, 1}, {0, 1}, {0, -12}, {-190, 40});
        Text* description = Label(world, row, "Description", {0, 1}, {0, -44}, {640, 96}, s.description, 21, false,
                                  Text::Alignment::UpperLeft);
        // Starts 76 below the row's top and is 134 high, so it ends exactly at the bottom of the
        // 210 unit row.
        Upright(&description->Owner(), {0, 1}, {1, 1}, {0, 1}, {0, -76}, {0, kUprightRow - 86});
        view->toggles_.push_back(s.initiallyOn);
        view->toggleLabels_.emplace_back(ButtonWith(world, row, "Toggle", {1, 1}, {0, -20}, {170, 64}, "", kLink,
                                                    [handle, i] {
                                                        if (handle) handle->Toggle(i);
                                                    }));
        Upright(ButtonOf(view->toggleLabels_.back().Get()), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {170, 64});
        // The button was made with an empty caption. This fills it in, and needs the toggle and
        // its label to be in their vectors already.
        view->DrawToggle(i);
    }
    // The links begin where the section rows end. With two sections that is -386 in landscape and
    // -526 upright.
    const float linksTop = -86 - kRow * sectionCount, uprightLinksTop = -86 - kUprightRow * sectionCount;
    UprightRow(&Label(world, panel, "LinksTitle", {0.5f, 1}, {0, linksTop}, {840, 30}, "Privacy policies", 22, true,
                      Text::Alignment::MiddleLeft)
                    ->Owner(),
               uprightLinksTop, 30, 30);
    // Three address buttons a row: wide enough for a host name at a readable size.
    constexpr size_t kPerRow = 3;
    // Each column is 280 wide and its button 270. Address 4 sits in column 1 of row 1, at x = 30 +
    // 280 = 310 and 56 units below the first row.
    const float width = 840.0f / kPerRow;
    for (size_t i = 0; i < privacyAddresses.size(); ++i) {
        std::string address = privacyAddresses[i];
        const float column = static_cast<float>(i % kPerRow), row = static_cast<float>(i / kPerRow);
        Text* label = ButtonWith(world, panel, ("Link" + std::to_string(i)).c_str(), {0, 1},
                                 {30 + width * column, linksTop - 36 - 56 * row}, {width - 10, 48},
                                 std::to_string(i + 1) + ". " + Host(address), kLink,
                                 [address] { Device::OpenAddress(address); });
        // Upright: each half of the panel's width, 30 units in from its outer edge and 5 from the middle.
        const float half = static_cast<float>(i % 2), uprightRow = static_cast<float>(i / 2);
        // On a 672 wide panel each half is 336 and the button 336 - 35 = 301. The left one is
        // centred at 168 + 12.5, covering 30 to 331; the right one covers 341 to 642.
        Upright(ButtonOf(label), {half * 0.5f, 1}, {half * 0.5f + 0.5f, 1}, {0.5f, 1},
                {half > 0 ? -12.5f : 12.5f, uprightLinksTop - 36 - 56 * uprightRow}, {-35, 48});
    }
    ButtonWith(world, panel, "Close", {0.5f, 0}, {0, 56}, {300, 72}, "Close", kAccent, [handle] {
        if (handle) handle->CloseConsent();
    });
    // Shared ownership keeps the waiter valid for the caller after the dialog object is destroyed.
    return view->waiter_;
}

// The key's presence separates "No" from "not asked yet", so the 0 given as default does not
// decide anything. A stored value other than 1 counts as No.
ConsentDialogs::ConsentState ConsentDialogs::GetConsentState(std::string_view sectionId) {
    const std::string key = StateKey(sectionId);
    StoredSettings& s = StoredSettings::Current();
    if (!s.HasKey(key)) return ConsentState::NotChosen;
    return s.GetInt(key, 0) == 1 ? ConsentState::Yes : ConsentState::No;
}

// Flips the choice in memory and redraws it; the settings change only in CloseConsent.
void ConsentDialogView::Toggle(size_t section) {
    if (section >= toggles_.size()) return;
    toggles_[section] = !toggles_[section];
    DrawToggle(section);
}

void ConsentDialogView::DrawToggle(size_t section) {
    if (section < toggleLabels_.size() && toggleLabels_[section])
        toggleLabels_[section]->text = toggles_[section] ? "ON" : "OFF";
}

void ConsentDialogView::CloseTerms() {
    // The handler is taken out of the view first, because the view belongs to the object about to
    // be destroyed. Setting the member to null keeps a second call from running it again, as a
    // moved-from function has no guaranteed state.
    auto handler = std::move(onTermsClosed_);
    onTermsClosed_ = nullptr;
    GetWorld().Destroy(&Owner());
    // Runs last, touching only the local copy, so the handler may open another dialog without this
    // function then destroying it.
    if (handler) handler();
}

void ConsentDialogView::CloseConsent() {
    // The waiter is released on the first close, so a repeated call stops here and does not store
    // the choices twice.
    if (!waiter_) return;
    StoredSettings& s = StoredSettings::Current();
    // Every section is written, even one the player left alone, so afterwards each reads as Yes or
    // No and no longer as NotChosen.
    for (size_t i = 0; i < sections_.size(); ++i)
        s.SetInt(ConsentDialogs::StateKey(sections_[i].id), toggles_[i] ? 1 : 0);
    // Set only after the choices are stored, so a caller that sees it can read them through
    // GetConsentState straight away.
    waiter_->closed = true;
    waiter_.reset();
    GetWorld().Destroy(&Owner());
}

}  // namespace kora
