#include <cmath>

#include "UiFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PortraitRect.h"

using namespace kora;
using namespace kora::test;

namespace {
// Canvas 1280x720 matching width and height equally; a HUD box in the top-right corner with an
// inset child, and a bar along the bottom inset from the sides.
const char* kHud = R"([{"name": "Hud", "components": [{"type": "Canvas", "matchWidthOrHeight": 0.5}],
  "children": [
    {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1, 0], "anchorMax": [1, 1, 0],
       "pivot": [1, 1, 0], "anchoredPosition": [-32, -32, 0], "sizeDelta": [200, 100, 0]}],
     "children": [{"name": "Inset", "components": [{"type": "RectTransform", "anchorMin": [0, 0, 0],
       "anchorMax": [1, 1, 0], "sizeDelta": [-20, -20, 0]}]}]},
    {"name": "Bottom", "components": [{"type": "RectTransform", "anchorMin": [0, 0, 0], "anchorMax": [1, 0, 0],
       "pivot": [0.5, 0, 0], "anchoredPosition": [0, 32, 0], "sizeDelta": [-64, 80, 0]}]},
    {"name": "Scaled", "scale": [2, 2, 1], "components": [{"type": "RectTransform", "anchoredPosition": [100, 0, 0],
       "sizeDelta": [50, 20, 0]}],
     "children": [{"name": "Offset", "components": [{"type": "RectTransform", "anchoredPosition": [10, 0, 0],
       "sizeDelta": [10, 10, 0]}]}]}
  ]}])";

void ExpectRect(const UiRect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.w, w, 0.01f) << what;
    EXPECT_NEAR(r.h, h, 0.01f) << what;
}
}  // namespace

class Layout : public UiFixture {};

TEST_F(Layout, AnchorsPivotsAndScaleFollowTheScreenSize) {
    LoadObjects(kHud);
    struct Case {
        float w, h;
    } screens[] = {{1280, 720}, {2560, 1080}, {800, 600}};
    for (auto [W, H] : screens) {
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        ui->SetScreenSize(W, H);
        Frames();
        // Halfway (in log space) between fitting the width and fitting the height.
        float k = std::sqrt((W / 1280) * (H / 720));
        ExpectRect(RectOf("Hud/Corner"), W - 232 * k, 32 * k, 200 * k, 100 * k, "top-right box");
        ExpectRect(RectOf("Hud/Corner/Inset"), W - 222 * k, 42 * k, 180 * k, 80 * k, "inset child");
        ExpectRect(RectOf("Hud/Bottom"), 32 * k, H - 112 * k, W - 64 * k, 80 * k, "bottom bar");
        // Scaled x2 about its centre pivot; its child's offset and size scale with it.
        float cx = W / 2 + 100 * k, cy = H / 2;
        ExpectRect(RectOf("Hud/Scaled"), cx - 50 * k, cy - 20 * k, 100 * k, 40 * k, "scaled box");
        ExpectRect(RectOf("Hud/Scaled/Offset"), cx + 20 * k - 10 * k, cy - 10 * k, 20 * k, 20 * k, "scaled child");
    }
}

TEST_F(Layout, CanvasScaleModesAndSafeArea) {
    LoadObjects(kHud);
    auto* canvas = world->Find("Hud")->GetComponent<Canvas>();
    struct Case {
        Canvas::ScaleMode mode;
        float match, factor, w, h, expected;
    } cases[] = {
        {Canvas::ScaleMode::ScaleWithScreenSize, 0, 1, 2560, 1080, 2.0f},   // width decides
        {Canvas::ScaleMode::ScaleWithScreenSize, 1, 1, 2560, 1080, 1.5f},   // height decides
        {Canvas::ScaleMode::ConstantPixelSize, 0.5f, 1.25f, 2560, 1080, 1.25f},
    };
    for (const Case& c : cases) {
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        canvas->scaleFactor = c.factor;
        ui->SetScreenSize(c.w, c.h);
        ui->UpdateLayout();
        EXPECT_NEAR(canvas->ScaleFor(c.w, c.h), c.expected, 1e-4f);
        EXPECT_NEAR(RectOf("Hud/Corner").w, 200 * c.expected, 0.01f);
    }
    // A notch on the right pushes right-anchored elements in; the canvas can opt out.
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->scaleFactor = 1;
    ui->SetScreenSize(1280, 720);
    ui->SetSafeArea({0, 0, 90, 0});
    EXPECT_NEAR(RectOf("Hud/Corner").x, 1280 - 90 - 232, 0.01f);
    canvas->useSafeArea = false;
    EXPECT_NEAR(RectOf("Hud/Corner").x, 1280 - 232, 0.01f);
}

TEST_F(Layout, HiddenSubtreesAreNeitherLaidOutNorDrawn) {
    LoadObjects(R"([{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "Image"}],
       "children": [{"name": "Child", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}])");
    Frames();
    DrawList2D list;
    ui->Draw(list);
    EXPECT_EQ(list.vertices.size(), 8u);  // two plain quads
    EXPECT_TRUE(ui->HitTest({640, 360}).overUi);
    SceneObject* panel = world->Find("Ui/Panel");
    panel->SetActive(false);
    list.Clear();
    ui->Draw(list);
    EXPECT_TRUE(list.vertices.empty());
    EXPECT_FALSE(ui->HitTest({640, 360}).overUi);  // nor does it catch the pointer
    UiRect r;
    SceneObject* child = panel->FindChild("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(ui->ScreenRectOf(*child, r));
    // The whole canvas goes with its object.
    panel->SetActive(true);
    world->Find("Ui")->SetActive(false);
    list.Clear();
    ui->Draw(list);
    EXPECT_TRUE(list.vertices.empty());
}

// A side panel that sits right of a button column on a wide screen and moves under it, at 80 %,
// on an upright one; its child follows the panel's scale. Turning the screen back restores the
// RectTransform's placement, which the portrait one never changed.
TEST_F(Layout, PortraitPlacementAppliesOnlyWhileTheScreenIsTallerThanWide) {
    LoadObjects(R"([{"name": "Ui", "components": [{"type": "Canvas", "matchWidthOrHeight": 0.5}], "children": [
      {"name": "Side", "components": [
         {"type": "RectTransform", "anchorMin": [1, 0.5, 0], "anchorMax": [1, 0.5, 0], "pivot": [1, 0.5, 0],
          "anchoredPosition": [-48, 0, 0], "sizeDelta": [400, 300, 0]},
         {"type": "PortraitRect", "anchorMin": [0.5, 0, 0], "anchorMax": [0.5, 0, 0], "pivot": [0.5, 0, 0],
          "anchoredPosition": [0, 40, 0], "sizeDelta": [400, 300, 0], "scale": 0.8}],
       "children": [{"name": "Close", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0, 0],
          "anchorMax": [0.5, 0, 0], "pivot": [0.5, 0, 0], "anchoredPosition": [0, 20, 0], "sizeDelta": [200, 50, 0]}]}]}
    ]}])");
    struct Case {
        float w, h;
        UiRect side, close;
    } cases[] = {
        {1280, 720, {832, 210, 400, 300}, {932, 440, 200, 50}},
        // Canvas 720x1280 units at one pixel each; 320x240 at the bottom centre, 40 up.
        {720, 1280, {200, 1000, 320, 240}, {280, 1184, 160, 40}},
        {1280, 720, {832, 210, 400, 300}, {932, 440, 200, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ui->SetScreenSize(c.w, c.h);
        Frames();
        ExpectRect(RectOf("Ui/Side"), c.side.x, c.side.y, c.side.w, c.side.h, "panel");
        ExpectRect(RectOf("Ui/Side/Close"), c.close.x, c.close.y, c.close.w, c.close.h, "its child");
    }
    auto* rt = world->Find("Ui/Side")->GetComponent<RectTransform>();
    EXPECT_NEAR(rt->anchoredPosition.x, -48, 1e-4f);  // the landscape placement is kept as written

    // Switched off, or with a scale that would hide the panel, it does no harm.
    auto* upright = world->Find("Ui/Side")->GetComponent<PortraitRect>();
    ui->SetScreenSize(720, 1280);
    upright->scale = 0;
    Frames();
    ExpectRect(RectOf("Ui/Side"), 160, 940, 400, 300, "scale 0 counts as 1");
    upright->SetEnabled(false);
    Frames();
    ExpectRect(RectOf("Ui/Side"), 720 - 448, 490, 400, 300, "disabled: the RectTransform places it");
}
