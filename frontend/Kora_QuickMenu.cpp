/*
 * Drives the menu from two indices, one into the car catalogue and one into the modes. OnStart
 * restores them from the stored settings, the button operations change them through SelectCar and
 * SelectMode, and ShowCar and ShowMode bring the screen in line. Those two and Play index
 * directly, relying on the indices having been wrapped into range. Browsing stores nothing; Play
 * writes both choices once the scene load is accepted.
 */
#include "frontend/Kora_QuickMenu.h"

#include <string>

#include "gameplay/GameAudio.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_QuickMenu);
KORA_UI_ACTION(Kora_QuickMenu, NextCar);
KORA_UI_ACTION(Kora_QuickMenu, PreviousCar);
KORA_UI_ACTION(Kora_QuickMenu, NextMode);
KORA_UI_ACTION(Kora_QuickMenu, PreviousMode);
KORA_UI_ACTION(Kora_QuickMenu, SelectCar);
KORA_UI_ACTION(Kora_QuickMenu, SelectMode);
KORA_UI_ACTION(Kora_QuickMenu, Play);

namespace {
constexpr const char* kCarKey = "SelectedVehicleIndex";
constexpr const char* kSceneKey = "SceneIndex";  // holds the scene's name

// The second modulo handles steps below zero, since C++ keeps the sign: with 4 cars, -1 gives (-1
// + 4) % 4 = 3, and 4 gives 0. An empty list also gives 0, which is no valid index there, so
// callers still check for empty.
int Wrap(int index, int count) { return count <= 0 ? 0 : ((index % count) + count) % count; }
}  // namespace

void Kora_QuickMenu::Mode::Fields(FieldVisitor& f, Mode& m) {
    f("label", m.label);
    f("scene", m.scene);
}

void Kora_QuickMenu::Fields(FieldVisitor& f, Kora_QuickMenu& c) {
    f("modes", c.modes);
    f("carNameText", c.carNameText);
    f("carIndexText", c.carIndexText);
    f("modeNameText", c.modeNameText);
    f("coinsText", c.coinsText);
    f("showroom", c.showroom);
    f("turnDegreesPerSecond", c.turnDegreesPerSecond);
    f("carIndex", c.carIndex);
    f("modeIndex", c.modeIndex);
}

int Kora_QuickMenu::CarCount() {
    const Kora_PlayerVehicles* catalogue = Kora_PlayerVehicles::Instance();
    return catalogue ? static_cast<int>(catalogue->vehicles.size()) : 0;
}

void Kora_QuickMenu::OnStart() {
    // Back from a play that ended frozen (game over) or paused (the in-game menu's main menu button).
    GetWorld().time.timeScale = 1;
    GameAudio::SetPaused(false);

    StoredSettings& store = StoredSettings::Current();
    // A stored index from a larger catalogue is folded into range: 5 with 4 cars becomes 1.
    carIndex = Wrap(store.GetInt(kCarKey, 0), CarCount());
    const std::string lastScene = store.GetText(kSceneKey);
    // No match leaves modeIndex at its field value; if two modes share a scene, the later one is
    // chosen.
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i].scene == lastScene) modeIndex = static_cast<int>(i);
    modeIndex = Wrap(modeIndex, static_cast<int>(modes.size()));
    if (coinsText) coinsText->text = std::to_string(store.GetInt("PlayerCoins", 0));
    ShowCar();
    ShowMode();
}

void Kora_QuickMenu::OnFrame() {
    // At 25 degrees a second a full turn takes 14.4 s.
    if (Transform* table = showroom.Get())
        table->Rotate({0, turnDegreesPerSecond * Time().unscaledDeltaTime, 0}, false);
}

void Kora_QuickMenu::SelectCar(int index) {
    carIndex = Wrap(index, CarCount());
    ShowCar();
}

void Kora_QuickMenu::SelectMode(int index) {
    modeIndex = Wrap(index, static_cast<int>(modes.size()));
    ShowMode();
}

void Kora_QuickMenu::ShowCar() {
    const Kora_PlayerVehicles* catalogue = Kora_PlayerVehicles::Instance();
    const int count = CarCount();
    // A count above zero implies that the catalogue exists, so it is dereferenced only then.
    const SceneObject* original =
        count > 0 ? catalogue->vehicles[static_cast<size_t>(carIndex)].vehicle.Get() : nullptr;
    if (carNameText) carNameText->text = original ? original->name : "No cars";
    if (carIndexText) carIndexText->text = count > 0 ? std::to_string(carIndex + 1) + " / " + std::to_string(count) : "";

    // The old car goes before the early return below, so a missing car or turntable does not leave
    // the previous one standing.
    if (SceneObject* old = shownCar_.Get()) GetWorld().Destroy(old);
    shownCar_.Reset();
    Transform* table = showroom.Get();
    if (!table || !original) return;
    // The turntable's object is the parent, so the rotation in OnFrame carries the car along.
    SceneObject* car = GetWorld().Instantiate(*original, table->Position(), table->Rotation(), &table->Owner());
    // A display piece: it stands on the turntable, silent and undriven.
    if (auto* body = car->GetComponent<RigidBody>()) body->SetKinematic(true);
    if (auto* controller = car->GetComponent<VehicleController>()) controller->SetCanControl(false);
    for (DrivingControls* controls : car->GetComponentsInChildren<DrivingControls>(true)) controls->SetEnabled(false);
    for (AudioSource* source : car->GetComponentsInChildren<AudioSource>(true)) source->SetEnabled(false);
    shownCar_ = car;
}

void Kora_QuickMenu::ShowMode() {
    if (modeNameText) modeNameText->text = modes.empty() ? "" : modes[static_cast<size_t>(modeIndex)].label;
}

void Kora_QuickMenu::Play() {
    if (modes.empty()) {
        Log("Kora_QuickMenu: no modes to play");
        return;
    }
    const Mode& mode = modes[static_cast<size_t>(modeIndex)];
    std::string error;
    // Checked before anything is stored, so a broken scene does not become the remembered choice.
    if (!GetWorld().LoadScene(mode.scene, &error)) return;
    StoredSettings& store = StoredSettings::Current();
    // Both keys are written in one atomic step, so the stored car and scene belong to the same
    // choice.
    store.Atomically([&] {
        store.SetInt(kCarKey, carIndex);
        store.SetText(kSceneKey, mode.scene);
    });
}

}  // namespace kora
