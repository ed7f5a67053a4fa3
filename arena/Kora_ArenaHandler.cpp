/*
 * Runs an arena round as two routines around a per-frame check. At the start the opponents are
 * created without control and the count-down begins; its end or the skip button, whichever comes
 * first, goes through one release step that gives control and switches the view. After that the
 * frame check compares the knock-out count, which is raised from outside, with the number of
 * templates and starts the winning shot once. The routines and the release step share the label,
 * the two cameras and the released and game-over flags.
 */
#include "arena/Kora_ArenaHandler.h"

#include <string>
#include <utility>

#include "cameras/Kora_VehicleCamera.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WaypointContainer.h"

namespace kora {

KORA_REGISTER_COMPONENT_ORDER(Kora_ArenaHandler, Kora_ArenaHandler::kExecutionOrder);
KORA_UI_ACTION(Kora_ArenaHandler, SkipIntro);

namespace {
// Null is accepted here and in SetCanControl, so callers can pass a handle's Get() without
// checking it.
void SetActive(SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}
void SetCanControl(SceneObject* car, bool on) {
    if (!car) return;
    if (auto* vc = car->GetComponent<VehicleController>()) vc->SetCanControl(on);
}
}  // namespace

void Kora_ArenaHandler::Fields(FieldVisitor& f, Kora_ArenaHandler& c) {
    f("playerVehicle", c.playerVehicle);
    f("aiCars", c.aiCars);
    f("aiSpawnPositions", c.aiSpawnPositions);
    f("introCamera", c.introCamera);
    f("vehicleCamera", c.vehicleCamera);
    f("gameplayCanvas", c.gameplayCanvas);
    f("platform", c.platform);
    f("skipUIButton", c.skipUIButton);
    f("countDownTimer", c.countDownTimer);
    f("countDownLabel", c.countDownLabel);
    f("allAiCars", c.allAiCars);
    f("diedAICars", c.diedAICars);
    f("gameOver", c.gameOver);
}

Kora_ArenaHandler* Kora_ArenaHandler::Instance() {
    static Handle<Kora_ArenaHandler> cached;
    return FindCachedInstance(cached);
}

// The chase camera is searched among inactive objects too, as the scene may keep it switched off.
// From here until the release only the intro view is on.
void Kora_ArenaHandler::OnCreated() {
    vehicleCamera = GetWorld().FindComponent<Kora_VehicleCamera>(/*includeInactive=*/true);
    if (vehicleCamera) vehicleCamera->Owner().SetActive(false);
    if (introCamera) introCamera->Owner().SetActive(true);
}

// Opponents are created first, because Release hands control only to the cars already listed in
// allAiCars.
void Kora_ArenaHandler::OnStart() {
    SpawnAI();
    StartRoutine("CountDown", CountDown());
}

void Kora_ArenaHandler::OnFrame() {
    // With three templates the win starts in the frame that finds diedAICars at 3. Setting
    // gameOver below keeps later frames from starting it again.
    if (gameOver || diedAICars != static_cast<int>(aiCars.size())) return;
    StartRoutine("GameWin", GameWin());
    gameOver = true;
}

void Kora_ArenaHandler::ReShuffle(std::vector<Handle<Transform>>& trans) {
    const int n = static_cast<int>(trans.size());
    for (int i = 0; i < n; ++i) {
        // Each place draws from what is left, itself included: four points give 4 * 3 * 2 * 1 = 24
        // equally likely orders.
        const int j = GetWorld().random.Range(i, n);  // i..n-1
        std::swap(trans[static_cast<size_t>(i)], trans[static_cast<size_t>(j)]);
    }
}

void Kora_ArenaHandler::SpawnAI() {
    ReShuffle(aiSpawnPositions);
    if (aiSpawnPositions.size() < aiCars.size())
        Logf("Kora_ArenaHandler: %zu opponents but only %zu spawn points; the rest stay out",
             aiCars.size(), aiSpawnPositions.size());
    // Template i goes to shuffled point i. An empty handle skips its pair but still uses up the
    // number, so losing the second template leaves Opponent1 and Opponent3.
    for (size_t i = 0; i < aiCars.size() && i < aiSpawnPositions.size(); ++i) {
        const SceneObject* original = aiCars[i].Get();
        const Transform* at = aiSpawnPositions[i].Get();
        if (!original || !at) continue;
        SceneObject* car = GetWorld().Instantiate(*original, at->Position(), at->Rotation());
        if (!car) continue;
        car->name = "Opponent" + std::to_string(i + 1);  // a stable name for the HUD and the scripts
        // Control is taken away before the car is activated, so it cannot drive off before
        // Release.
        SetCanControl(car, false);
        car->SetActive(true);  // templates may wait inactive in the scene
        allAiCars.emplace_back(car);
    }
    if (auto* container = GetWorld().FindComponent<WaypointContainer>()) {
        container->SetTarget(playerVehicle ? &playerVehicle->GetTransform() : nullptr);
    } else {
        Log("Kora_ArenaHandler: the scene has no WaypointContainer; opponents have nobody to hunt");
    }
}

void Kora_ArenaHandler::SkipIntro() { Release(); }

Routine Kora_ArenaHandler::CountDown() {
    co_await WaitEndOfFrame();
    SetActive(gameplayCanvas.Get(), false);
    // The wait is the count-down, one second at a time so the label can show what is left.
    for (int left = countDownTimer; left > 0; --left) {
        // After a skip the loop keeps running out its seconds, but must not bring back the label
        // that Release has hidden.
        if (!released_) ShowCountDown(std::to_string(left).c_str());
        co_await WaitSeconds(1);
    }
    // Read before Release, which sets the flag itself; read afterwards, "GO!" would never show.
    const bool skipped = released_;
    Release();
    if (!skipped) {
        ShowCountDown("GO!");
        co_await WaitSeconds(1);
        // A win during the "GO!" second has put its own text on the label, which must stay.
        if (!gameOver) ShowCountDown(nullptr);
    }
}

void Kora_ArenaHandler::Release() {
    // The count-down's end after a skip: everything is released already, and snapping the chase
    // camera again mid-fight would jolt the view.
    if (released_) return;
    released_ = true;
    SetIntroView(false);
    for (const auto& car : allAiCars) SetCanControl(car.Get(), true);
    if (SceneObject* player = playerVehicle.Get()) player->SendMessage("EnableController");
    if (Kora_VehicleCamera* cam = vehicleCamera.Get()) {
        cam->SetEnabled(true);
        cam->SetPlayerCar(playerVehicle.Get());
    }
    SetActive(gameplayCanvas.Get(), true);
    SetActive(skipUIButton.Get(), false);
    // This blanks the label, so CountDown writes "GO!" only after calling Release.
    ShowCountDown(nullptr);
}

// Null hides the label, any other text shows it; without a label nothing happens.
void Kora_ArenaHandler::ShowCountDown(const char* text) {
    Text* label = countDownLabel.Get();
    if (!label) return;
    label->Owner().SetActive(text != nullptr);
    if (text) label->text = text;
}

void Kora_ArenaHandler::SetIntroView(bool intro) {
    if (introCamera) introCamera->Owner().SetActive(intro);
    if (vehicleCamera) vehicleCamera->Owner().SetActive(!intro);
}

Routine Kora_ArenaHandler::GameWin() {
    ++winsStarted_;
    RigidBody* body = playerVehicle ? playerVehicle->GetComponent<RigidBody>() : nullptr;
    // A kinematic body ignores gravity and contacts, so the player's car cannot fall while the
    // winning shot plays.
    if (body) body->SetKinematic(true);
    if (platform)
        if (auto* a = platform->GetComponent<Animator>()) a->SetBool("PlatformEngaged", true);
    SetIntroView(true);
    if (introCamera)
        if (auto* a = introCamera->Owner().GetComponent<Animator>()) a->SetBool("Win", true);
    ShowCountDown("YOU WIN!");
    co_await WaitSeconds(kWinShotSeconds);
    // The body may have gone with its car in the meantime.
    body = playerVehicle ? playerVehicle->GetComponent<RigidBody>() : nullptr;
    if (body) body->SetKinematic(false);
    SetIntroView(false);
    ShowCountDown(nullptr);
    SetEnabled(false);
}

}  // namespace kora
