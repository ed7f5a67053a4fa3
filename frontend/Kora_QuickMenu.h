#pragma once
// The small main menu (the scene "MainMenu", after the terms and the splash): the player steps
// through the car catalogue and the driving modes, sees the chosen car turning on the showroom
// turntable, and starts the chosen scene. The choice is stored ("SelectedVehicleIndex", and
// "SceneIndex" holding the scene's name) so the gameplay handler spawns that car and the menu
// opens on it next time.
//
// A scene returning here may have left game time frozen and the sound paused (game over, pause
// menu): the menu restores both when it starts.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;
class Text;
class Transform;

class Kora_QuickMenu : public Component {
public:
    struct Mode {
        std::string label;  // what the player reads ("Highway Night")
        std::string scene;  // build-list scene name
        static void Fields(FieldVisitor& f, Mode& m);
    };

    std::vector<Mode> modes = {
        {"Free Roam", "FreeRoam"}, {"Highway Day", "HighwayDay"}, {"Highway Night", "HighwayNight"}};
    Handle<Text> carNameText;       // the chosen car's name (its template's object name)
    Handle<Text> carIndexText;      // "2 / 4"
    Handle<Text> modeNameText;
    Handle<Text> coinsText;         // the stored "PlayerCoins"
    Handle<Transform> showroom;     // turntable the chosen car is placed on; empty: no car shown
    float turnDegreesPerSecond = 25;  // turntable speed, real time
    int carIndex = 0;               // into the vehicle catalogue
    int modeIndex = 0;              // into `modes`

    static void Fields(FieldVisitor& f, Kora_QuickMenu& c);

    // --- button operations ---
    void NextCar() { SelectCar(carIndex + 1); }
    void PreviousCar() { SelectCar(carIndex - 1); }
    void NextMode() { SelectMode(modeIndex + 1); }
    void PreviousMode() { SelectMode(modeIndex - 1); }
    void SelectCar(int index);   // wraps around the catalogue
    void SelectMode(int index);  // wraps around `modes`
    // Stores the choice and loads the mode's scene; a scene that cannot load leaves the menu as it is.
    void Play();

    // Number of cars in the catalogue (0 when it cannot be read).
    static int CarCount();
    SceneObject* ShownCar() const { return shownCar_.Get(); }

    void OnStart() override;
    void OnFrame() override;

private:
    void ShowCar();
    void ShowMode();

    Handle<SceneObject> shownCar_;
};

}  // namespace kora
