#pragma once
// The level games' character carousel, the car carousel's near twin: one driver at a time, its
// price, a lock badge and a buy button over a driver not owned yet ("Character<k>" non-zero), the
// balance "TotalEarning", an unlock offer and a not-enough-coins panel. Driver 0 is granted each time
// the screen is shown; the lock display is refreshed every frame. No rewarded video, no sounds.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Camera;
class SceneObject;
class Slider;
class Text;

class CharacterSelectionScript : public Component {
public:
    Handle<SceneObject> mainMenu;               // shown by Back
    Handle<SceneObject> CharacterSelection;     // this screen's panel
    Handle<SceneObject> levelSelection;         // shown by Next
    Handle<SceneObject> loadingPanel;
    Handle<SceneObject> price;                  // price group, shown for a locked driver
    Handle<SceneObject> lockedImage;
    Handle<SceneObject> insufficientCashPanel;
    Handle<SceneObject> unlockPanel;
    Handle<SceneObject> buyButton;
    Handle<SceneObject> leftArrow, rightArrow;
    std::vector<Handle<SceneObject>> Characters;  // display order; exactly one is shown
    Handle<Slider> loadingBar;                  // not moved: this screen's wait shows no bar
    Handle<Camera> mainCamera;                  // taken at creation
    std::vector<int> prices;                    // same order as Characters
    static inline int CharactersIndex = 0;      // the shown driver; survives scene loads
    float timeToLoad = 0;                       // seconds of game time before the next panel
    Handle<Text> Earning;                       // the balance: "250$"
    Handle<Text> Cash;                          // the shown driver's price: "300$"
    Vector3 cameraOffset;

    static void Fields(FieldVisitor& f, CharacterSelectionScript& c);

    void OnCreated() override;
    void OnEnabled() override;
    void OnFrame() override { CheckLocks(); }

    void LeftButtonFun();
    void RightButtonFun();
    void Next();
    void BuyButton();
    void Yes();
    void NO();
    void OK();
    void Back();
    void OpenURL(const std::string& url);
    void DoLoadingAnimation(Handle<SceneObject> panel);

    void CheckLocks();
    void Deactivateall();

    static std::string OwnershipKey(int index);  // "Character" + index
    bool Owns(int index) const;

private:
    Routine WaitForLoading(Handle<SceneObject> objectToActivate);
    void ShowShown();
    void ShowPrice();
    bool Purchase();

    // The last lock state logged, so the check that runs every frame logs a change once.
    int loggedIndex_ = -1;
    int loggedOwned_ = -1;
};

}  // namespace kora
