#pragma once
// The level games' car carousel: one car at a time with arrows, its price, a lock badge and a buy
// button over a car not owned yet, the level games' balance "TotalEarning", an unlock offer and a
// not-enough-coins panel, 100 coins per watched rewarded video, and Next on to the level selection
// with the shown car. Car k is owned when "car<k>" is non-zero; car 0 is granted every time the
// screen is shown.
//
// The shown car's index is class-wide (`vehicleIndex`): it outlives this screen and the menu scene,
// and the one-scene level game reads it to choose its car.
//
// A purchase takes the coins and grants the car in one all-or-nothing change of the stored
// settings, as the vehicle shop's does: a kill in between leaves both as they were.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class AdsPluginScript;
class Camera;
class SceneObject;
class Slider;
class Text;

class CarSelectionScript : public Component {
public:
    Handle<SceneObject> mainMenu;               // shown by Back
    Handle<SceneObject> vehicleSelection;       // this screen's panel
    Handle<SceneObject> levelSelection;         // shown by Next
    Handle<SceneObject> loadingPanel;           // cover while the transition runs
    Handle<SceneObject> price;                  // price group, shown for a locked car
    Handle<SceneObject> lockedImage;            // lock badge, shown for a locked car
    Handle<SceneObject> insufficientCashPanel;  // "not enough coins"
    Handle<SceneObject> unlockPanel;            // offer to buy the shown locked car (yes / no)
    Handle<SceneObject> buyButton;              // shown for a locked car
    Handle<SceneObject> leftArrow, rightArrow;
    std::vector<Handle<SceneObject>> Cars;      // display order; exactly one is shown
    Handle<Slider> loadingBar;
    Handle<Camera> mainCamera;                  // taken at creation
    std::vector<int> prices;                    // same order as Cars
    static inline int vehicleIndex = 0;         // the shown car; survives scene loads
    float timeToLoad = 0;                       // seconds of game time for the loading cover
    Handle<Text> loadingPercentageText;         // " 100 %" once the bar is full
    Handle<Text> Earning;                       // the balance: "250$"
    Handle<Text> Cash;                          // the shown car's price
    Vector3 cameraOffset;

    static void Fields(FieldVisitor& f, CarSelectionScript& c);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

    // --- button operations ---
    void LeftButtonFun();
    void RightButtonFun();
    void Next();
    void BuyButton();
    void Yes();
    void NO();
    void OK();
    void Back();
    void Showadd();
    void OpenURL(const std::string& url);
    void DoLoadingAnimation(Handle<SceneObject> panel);
    void SpecsChecker() {}

    void CheckLocks();
    void Deactivateall();
    void GiveReward();

    // "car" + index: the ownership key.
    static std::string OwnershipKey(int index);
    bool Owns(int index) const;

private:
    Routine WaitForLoading(Handle<SceneObject> objectToActivate);
    void ShowShownCar();  // shows Cars[vehicleIndex] and moves its first child onto the stand
    bool Purchase();      // false when nothing was bought

    Handle<AdsPluginScript> ads_;           // where GiveReward is subscribed while enabled
    Event<>::Token rewardToken_ = 0;
};

}  // namespace kora
