#pragma once
// Where the immediate-mode GUI's frames go. Headless there is no back end: ImGui still runs (so
// clicks, layout and the overlay work in tests) and its draw data is dropped.

struct ImDrawData;

namespace kora {

class GuiBackend {
public:
    virtual ~GuiBackend() = default;
    virtual void NewFrame() = 0;              // before ImGui::NewFrame, with the context current
    virtual void Render(ImDrawData* data) = 0;  // after ImGui::Render
};

}  // namespace kora
