// The SAVE DATA panel: Copy hands the clipboard the code of everything stored, a pasted code is
// only taken whole, and a refused one leaves every value as it was.
#include <gtest/gtest.h>

#include "frontend/Kora_SaveTransfer.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Device.h"
#include "platform/storage/SaveCode.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// Drives the panel by calling Copy, Paste, Import and Close directly. Copy writes the code of the
// store to the clipboard, Paste takes the clipboard into the panel, and only Import changes the
// store. A test fills the store, calls Open to build the panel, and then compares the store and
// the message after each step.
class SaveTransferTest : public test::GameplayFixture {
protected:
    void Open() {
        MakeWorld();
        options = world->CreateObject("Options");
        SceneObject* root = world->CreateObject("SaveTransfer");
        // The root stays inactive until the references are set, so the panel has them all when it
        // is switched on. Switching it on is also what hides the options.
        root->SetActive(false);
        panel = root->AddComponent<Kora_SaveTransfer>();
        panel->returnTo = options;
        panel->messageText = world->CreateObject("Message", root)->AddComponent<Text>();
        panel->codeText = world->CreateObject("Code", root)->AddComponent<Text>();
        root->SetActive(true);
        Frame();
    }
    std::string Message() const { return panel->messageText->text; }

    void TearDown() override {
        // The clipboard belongs to Device and not to the world, so without this reset its text
        // would carry over into the next test.
        Device::Reset();
        test::GameplayFixture::TearDown();
    }

    SceneObject* options = nullptr;
    Kora_SaveTransfer* panel = nullptr;
};

TEST_F(SaveTransferTest, CopiedCodeBringsTheValuesBackAndCloseReturnsToTheOptions) {
    Store().SetInt("PlayerCoins", 4200);
    Store().SetText("SceneIndex", "HighwayNight");
    Open();
    EXPECT_FALSE(options->ActiveSelf());
    panel->Copy();
    EXPECT_EQ(Device::GetClipboard(), SaveCode::Export(Store()));

    // Other values go in first, so the old ones can only come back through the code.
    Store().SetInt("PlayerCoins", 3);
    Store().SetText("SceneIndex", "Arena");
    // Copy filled the clipboard but not the panel, so Import has nothing to work on until Paste is
    // called.
    panel->Import();
    EXPECT_EQ(Message(), "Paste a save code first");
    panel->Paste();
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 3) << "pasting alone changes nothing";
    panel->Import();
    // The two values are the keys set at the top. Anything else that stored a key before Copy
    // would change this number.
    EXPECT_EQ(Message(), "Imported 2 values");
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 4200);
    EXPECT_EQ(Store().GetText("SceneIndex"), "HighwayNight");
    EXPECT_EQ(panel->codeText->text.substr(0, 6), "KORA1-");

    panel->Close();
    EXPECT_TRUE(options->ActiveSelf());
    EXPECT_FALSE(panel->Owner().ActiveSelf());
}

TEST_F(SaveTransferTest, RefusedCodeSaysWhyAndChangesNothing) {
    Store().SetInt("PlayerCoins", 50);
    Open();
    panel->Copy();
    std::string tampered = Device::GetClipboard();
    // Only the last character changes: it becomes A, or B if it was A already, so the code is sure
    // to differ.
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    // The three texts are a damaged code, words that are no code at all, and 300 KiB of one
    // letter.
    for (const std::string& pasted : {tampered, std::string("hello"), std::string(300 * 1024, 'K')}) {
        Device::SetClipboard(pasted);
        panel->Paste();
        // The copied code holds 50, so a code applied in spite of its damage would show up as 50
        // instead of 60.
        Store().SetInt("PlayerCoins", 60);
        panel->Import();
        EXPECT_NE(Message().find("nothing was changed"), std::string::npos) << Message();
        EXPECT_EQ(panel->messageText->color, panel->badColor);
        EXPECT_EQ(Store().GetInt("PlayerCoins"), 60);
    }
}

}  // namespace
}  // namespace kora
