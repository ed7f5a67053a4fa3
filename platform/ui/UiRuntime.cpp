/*
 * Gives a world its interface systems and joins them to whatever window and renderer exist. The
 * canvases come first, then the GUI, then the optional script, and each link is made only when
 * both of its ends are present.
 */
#include "platform/ui/UiRuntime.h"

#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/GuiSystem.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/UiSystem.h"

namespace kora {

UiRuntime UiRuntime::Install(World& world, Window* window, RenderSystem* renderer, const Options& options) {
    UiRuntime r;
    r.ui = &UiSystem::Install(world);
    if (window) {
        r.ui->SetScreenSizeSource([window] {
            return Vector2(static_cast<float>(window->Width()), static_cast<float>(window->Height()));
        });
    }
    r.gui = &GuiSystem::Install(world);
    // Attaching comes last in the test, so it is tried only with a window and a renderer that
    // draws; otherwise no draw callback is set.
    if (window && renderer && !renderer->IsHeadless() && r.gui->AttachWindow(*window)) {
        GuiSystem* gui = r.gui;
        renderer->SetGuiRenderer([gui] { gui->DrawToWindow(); });
    }
    if (!options.scriptPath.empty()) {
        r.script = &ScriptRunner::Install(world, options.scriptPath);
        if (renderer && !renderer->IsHeadless()) {
            r.script->screenshotHook = [renderer](const std::string& file) {
                renderer->RequestScreenshot(file);  // written when this frame is finished
                return true;
            };
        }
    }
    return r;
}

}  // namespace kora
