#include "platform/ui/detail/SdlGl3GuiBackend.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/core/Log.h"

namespace kora::detail {

std::unique_ptr<SdlGl3GuiBackend> SdlGl3GuiBackend::Start(SDL_Window* window, void* glContext, const char* glsl) {
    if (!window || !glContext) {
        Log("Immediate-mode GUI: no window or GL context to draw into");
        return nullptr;
    }
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
        Log("Immediate-mode GUI: the SDL2 back end did not start");
        return nullptr;
    }
    if (!ImGui_ImplOpenGL3_Init(glsl)) {
        ImGui_ImplSDL2_Shutdown();
        Logf("Immediate-mode GUI: the OpenGL 3 back end did not start (GLSL %s)", glsl ? glsl : "default");
        return nullptr;
    }
    return std::unique_ptr<SdlGl3GuiBackend>(new SdlGl3GuiBackend());
}

SdlGl3GuiBackend::~SdlGl3GuiBackend() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
}

void SdlGl3GuiBackend::NewFrame() {
    // The OpenGL half (its shaders and the font texture: with the driver's copies some 18 MB) is
    // made by the first frame that draws something; in play the GUI usually draws nothing at all.
    if (glReady_) ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
}

void SdlGl3GuiBackend::Render(ImDrawData* data) {
    if (!data || data->TotalVtxCount == 0) return;
    if (!glReady_) {
        ImGui_ImplOpenGL3_NewFrame();
        glReady_ = true;
        // This frame was recorded before the font texture had a name.
        ImFontAtlas* fonts = ImGui::GetIO().Fonts;
        for (int i = 0; i < data->CmdListsCount; ++i)
            for (ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer)
                if (!cmd.TextureId) cmd.TextureId = fonts->TexID;
        // The RGBA copy made for the upload is not needed again; the coverage bytes stay, should
        // another window's back end upload the atlas too.
        IM_FREE(fonts->TexPixelsRGBA32);
        fonts->TexPixelsRGBA32 = nullptr;
    }
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

bool SdlGl3GuiBackend::ProcessEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    bool keyboard = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
    return keyboard && io.WantCaptureKeyboard;
}

}  // namespace kora::detail
