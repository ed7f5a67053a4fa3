/*
 * Reacts to failed saves and keeps retrying them. Install builds the canvas, panel and label and
 * adds the component; from then on the SaveFailed event calls Show, and OnFrame counts down both
 * the display time and the wait for the next retry.
 */
#include "frontend/Kora_SaveNotice.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SaveNotice);

namespace {
constexpr int kOnTop = 1000;  // above every scene's canvases
}

void Kora_SaveNotice::Fields(FieldVisitor& f, Kora_SaveNotice& c) {
    f("panel", c.panel);
    f("label", c.label);
    f("message", c.message);
    f("showSeconds", c.showSeconds);
    f("retrySeconds", c.retrySeconds);
    f("shownFor", c.shownFor);
    f("untilRetry", c.untilRetry);
}

Kora_SaveNotice& Kora_SaveNotice::Install(World& world) {
    SceneObject* root = world.CreateObject("SaveNotice");
    root->AddComponent<Canvas>()->sortOrder = kOnTop;
    world.SurviveSceneLoads(root);

    SceneObject* panel = world.CreateObject("Panel", root);
    auto* box = panel->AddComponent<RectTransform>();
    box->SetAnchors({0.5f, 1}, {0.5f, 1});
    box->pivot = {0.5f, 1, 0};
    box->anchoredPosition = {0, -24, 0};
    box->sizeDelta = {520, 64, 0};
    auto* background = panel->AddComponent<Image>();
    background->sprite = "RoundedPanel";
    background->color = Color(0.05f, 0.06f, 0.08f, 0.85f);
    background->raycastTarget = false;  // never swallows a touch meant for the game

    SceneObject* labelObject = world.CreateObject("Message", panel);
    labelObject->AddComponent<RectTransform>()->Stretch(8);
    auto* text = labelObject->AddComponent<Text>();
    text->fontSize = 30;
    text->bold = true;
    text->alignment = Text::Alignment::MiddleCenter;
    text->color = Color(1, 0.78f, 0.3f, 1);

    // The component goes on the root, not the panel, so hiding the panel leaves OnFrame running
    // for retries and backups.
    auto* notice = root->AddComponent<Kora_SaveNotice>();
    notice->panel = panel;
    notice->label = text;
    panel->SetActive(false);
    return *notice;
}

void Kora_SaveNotice::OnCreated() {
    subscription_ = StoredSettings::SaveFailed().Subscribe([this](const std::string&) { Show(); });
}

void Kora_SaveNotice::OnDestroyed() {
    // The handler captured `this`, so it must not outlive the component.
    StoredSettings::SaveFailed().Unsubscribe(subscription_);
}

void Kora_SaveNotice::OnStart() {
    // A failure reported between OnCreated and OnStart has already set shownFor, so its notice
    // stays up.
    if (panel && shownFor <= 0 && panel->ActiveSelf()) panel->SetActive(false);
}

void Kora_SaveNotice::Show() {
    shownFor = showSeconds;
    untilRetry = retrySeconds;
    if (label) label->text = message;
    if (panel && !panel->ActiveSelf()) panel->SetActive(true);
}

void Kora_SaveNotice::OnFrame() {
    const float dt = GetWorld().time.unscaledDeltaTime;
    // The subtraction happens only while time is left, so the panel is hidden once, on the frame
    // that reaches zero: 0.01 s left minus 0.016 gives -0.006, which is set back to 0.
    if (shownFor > 0 && (shownFor -= dt) <= 0) {
        shownFor = 0;
        if (panel) panel->SetActive(false);
    }
    StoredSettings& store = StoredSettings::Current();
    store.BackUpIfDue();  // a few milliseconds once a minute, and only after a change
    if (store.Saved()) return;
    // The wait runs down only while something is unsaved. Show resets it, so the next retry here
    // comes a full retrySeconds after the reported failure.
    if ((untilRetry -= dt) > 0) return;
    untilRetry = retrySeconds;
    store.RetrySave();
}

}  // namespace kora
