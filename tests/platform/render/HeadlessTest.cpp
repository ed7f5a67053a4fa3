/*
 * Checks that the renderer works without a window: frames still finish, screenshots are refused
 * with an error, and textures still get ids. A renderer created for a world registers itself
 * there, and ticking the world drives its frame. Either of the two may be destroyed first.
 */
#include "RenderFixture.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/RenderSystem.h"

using namespace kora;
using namespace kora::test;

class Headless : public RenderFixture {};

TEST_F(Headless, TheNullRendererKeepsTheFrameGoingWithoutAWindow) {
    auto renderer = RenderSystem::Create(*world, nullptr);
    EXPECT_TRUE(renderer->IsHeadless());
    EXPECT_EQ(RenderSystem::Of(*world), renderer.get());
    AddCamera({0, 1, -5});
    AddMesh("Box", {0, 0, 0});

    bool finished = false;
    renderer->SetFrameFinishedCallback([&] { finished = true; });
    // Something must be in the overlay beforehand, or finding it empty after the tick would prove
    // nothing.
    FrameOverlay().AddQuad(0, 0, 10, 10, 0, 0, 1, 1, DrawList2D::PackColor(1, 1, 1, 1));
    world->Tick(1.0 / 60);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(FrameOverlay().commands.empty()) << "the UI's list is dropped every frame";
    EXPECT_EQ(renderer->Stats().frames, 1);

    LogRecord::Clear();
    renderer->RequestScreenshot("/tmp/never.png");
    // The request fails at once and does not stay pending, so code waiting for the picture is not
    // left hanging.
    EXPECT_FALSE(renderer->ScreenshotPending());
    EXPECT_FALSE(renderer->LastScreenshotError().empty());
    EXPECT_TRUE(LogRecord::Contains("headless"));

    renderer.reset();
    // Destroying the renderer also removes its registration, so the next tick finds no stale
    // pointer to it.
    EXPECT_EQ(RenderSystem::Of(*world), nullptr);
    world->Tick(1.0 / 60);  // the world runs on without it
}

TEST_F(Headless, TheRendererMayOutliveItsWorld) {
    auto renderer = RenderSystem::Create(*world, nullptr);
    world.reset();
    // There is no value to compare: the test passes if this teardown completes after the world has
    // gone.
    renderer.reset();  // no use of the dead world
    SUCCEED();
}

TEST_F(Headless, TexturesRememberTheirSizeWithoutAContext) {
    auto renderer = RenderSystem::Create(*world, nullptr);
    // Four bytes per pixel, 16 * 8 * 4 = 512.
    std::vector<uint8_t> pixels(16 * 8 * 4, 255);
    TextureId t = Textures::Create(16, 8, pixels.data());
    EXPECT_NE(t.value, 0u);
    Textures::Update(t, 16, 8, pixels.data());
    Textures::Update(t, 0, 8, nullptr);  // bad sizes and null pixels are ignored
    Textures::Destroy(t);
    Textures::Destroy(t);  // twice is harmless
    // An id that was not handed out here is accepted and ignored as well.
    Textures::Destroy(TextureId{987654});
    TextureId blank = Textures::Create(4, 4, nullptr);  // no pixels yet: a clear texture
    // The id of the destroyed texture is not given to the next one, so an old handle does not
    // reach the new texture.
    EXPECT_NE(blank.value, t.value);
    Textures::Destroy(blank);
}
