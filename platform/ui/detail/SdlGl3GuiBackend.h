#pragma once
// Draws ImGui frames into an SDL window's OpenGL context through Dear ImGui's own SDL2 and OpenGL3
// back ends (from the system's libimgui, which loads desktop GL; a GL ES phone build has to
// compile those back ends itself for ES 3). Only this file pair includes SDL.

#include <memory>

#include "platform/ui/GuiBackend.h"

struct SDL_Window;
union SDL_Event;

namespace kora::detail {

class SdlGl3GuiBackend final : public GuiBackend {
public:
    // nullptr (after logging why) when the back ends cannot start. The ImGui context must be current.
    static std::unique_ptr<SdlGl3GuiBackend> Start(SDL_Window* window, void* glContext, const char* glslVersion);
    ~SdlGl3GuiBackend() override;

    void NewFrame() override;
    void Render(ImDrawData* data) override;
    bool ProcessEvent(const SDL_Event& event);

private:
    SdlGl3GuiBackend() = default;
    bool glReady_ = false;  // the OpenGL back end's shaders and font texture exist
};

}  // namespace kora::detail
