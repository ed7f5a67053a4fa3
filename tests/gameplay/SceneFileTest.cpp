// A highway scene written the way the content files write it: the handler, the in-game interface
// and the game-over panel wired by paths, loaded from a scene file and played to its game over.
#include <gtest/gtest.h>

#include "gameplay/Kora_GameOverPanel.h"
#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// Loads one highway scene whose components refer to one another by object path, then plays it from
// start to game over. The scene's handler produces the player's car, the menu handler picks up
// that same car and copies its coins and energy to the interface, and running out of energy swaps
// the gameplay canvas for the game-over panel. The stages share one world and run in order, since
// each starts from the state the one before left.
class SceneFileTest : public test::GameplayFixture {};

TEST_F(SceneFileTest, HighwaySceneFromAFilePlaysToItsGameOver) {
    // References are slash-separated paths from a root object, so "GameOverCanvas/Panel/Title"
    // must resolve even though its canvas starts inactive. That inactive start is also what gives
    // the later ActiveSelf check its meaning.
    Write("scenes/Highway.json", R"({"objects": [
      {"name": "SpawnPoint", "position": [0, 0.5, 0]},
      {"name": "GameplayHandler", "components": [
        {"type": "Kora_GameplayHandler", "_gameType": "highwayMode", "_dayType": "night", "spawnPoint": "SpawnPoint"}]},
      {"name": "GameplayCanvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Energy", "components": [{"type": "Slider"}]},
        {"name": "Coins", "components": [{"type": "Text"}]}]},
      {"name": "GameOverCanvas", "active": false, "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "Kora_GameOverPanel", "titleText": "GameOverCanvas/Panel/Title",
                                          "scoreText": "GameOverCanvas/Panel/Score"}], "children": [
          {"name": "Title", "components": [{"type": "Text"}]},
          {"name": "Score", "components": [{"type": "Text"}]}]}]},
      {"name": "Menu", "components": [
        {"type": "Kora_MenuHandlerGameplay", "gameplayCanvas": "GameplayCanvas", "gameoverCanvas": "GameOverCanvas",
         "totalEnergyBar": "GameplayCanvas/Energy", "totalPointsLabel": "GameplayCanvas/Coins"}]}
    ]})");
    MakeWorld();
    std::string error;
    ASSERT_TRUE(world->LoadSceneFile((dir / "scenes/Highway.json").string(), &error)) << error;
    Frames(3);
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->playerHandler);
    EXPECT_TRUE(game->gameStarted);
    EXPECT_EQ(Store().GetInt("TotalHighwayPlays"), 1);
    auto* menu = Kora_MenuHandlerGameplay::Instance();
    ASSERT_NE(menu, nullptr);
    // Both handlers must point at the same car, or the values set below would never reach the
    // labels.
    EXPECT_EQ(menu->playerHandler.Get(), game->playerHandler.Get());

    Kora_PlayerHandler* car = game->playerHandler.Get();
    car->totalCoins = 420;
    car->totalEnergy = 50;
    Frames(5);
    EXPECT_EQ(menu->totalPointsLabel->text, "420");
    // Half of a full charge of 100 reads as 0.5 on the bar.
    EXPECT_NEAR(menu->totalEnergyBar->value, 0.5f, 0.01f);

    // The energy is pushed below zero and the consumption step called by hand, so the game over
    // does not wait for a real drain.
    car->totalEnergy = -1;
    car->EnergyConsumption();
    Frames(120);
    EXPECT_TRUE(menu->gameoverCanvas->ActiveSelf());
    EXPECT_FALSE(menu->gameplayCanvas->ActiveSelf());
    Kora_GameOverPanel* panel = Kora_GameOverPanel::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleText->text, "Out Of Battery");
    EXPECT_EQ(panel->scoreText->text, "420");
    EXPECT_FLOAT_EQ(world->time.timeScale, 0);

    world.reset();  // leaving the scene banks the play's coins
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 420);
}

}  // namespace
}  // namespace kora
