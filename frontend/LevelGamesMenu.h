#pragma once
// Joins the level games' screens to the hub menu of the same scene. The hub's entrance opens either
// game's screen; each screen's Back returns to the entrance. A level scene stores
// "MenuReturnPanel" ("LevelsOneScene" or "LevelsPerLevel") when it starts, so when the menu starts
// after a level it opens that game's screen instead of the entrance, and clears the key so a launch
// from the splash lands on the entrance again.
//
// While any level screen is up the hub's balance ("PLAY COINS", the driving modes' coins) is hidden
// and `balanceTexts` show the level games' "TotalEarning", so the two balances are never confused.
// Escape (the gamepad's B) presses the first shown button of `escapeButtons`: list the dialogs'
// close buttons before the panels' Back buttons. While a loading cover is up Escape waits, so a panel on
// its way is never left half-shown.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Button;
class SceneObject;
class Text;

class LevelGamesMenu : public Component {
public:
    Handle<SceneObject> oneScenePanel;         // the one-scene level game's screen
    Handle<SceneObject> perLevelPanel;         // the scene-per-level game's screen
    std::vector<Handle<SceneObject>> panels;   // every level games' panel, those two included
    std::vector<Handle<SceneObject>> displays; // 3D pieces of the carousels; their children hide on leaving
    Handle<SceneObject> hubBalance;            // hidden while a level panel is up
    std::vector<Handle<Text>> balanceTexts;    // show "TotalEarning"
    std::vector<Handle<Button>> escapeButtons; // in order of precedence
    std::vector<Handle<SceneObject>> covers;   // loading covers: while one is up, Escape waits

    static void Fields(FieldVisitor& f, LevelGamesMenu& c);

    void OnStart() override;
    void OnFrame() override;

    // --- button operations ---
    void OpenOneScene();
    void OpenPerLevel();
    void BackToHub();
    void Back();  // Escape: the first shown escape button

    bool AnyPanelShown() const;

private:
    void Open(const Handle<SceneObject>& panel);
    std::string shownBalance_ = "\x01";  // what balanceTexts show; forces the first write
};

}  // namespace kora
