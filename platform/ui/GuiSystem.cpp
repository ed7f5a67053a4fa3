#include "platform/ui/GuiSystem.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>

#include "platform/core/ContentWatcher.h"
#include "platform/core/Log.h"
#include "platform/render/Window.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/detail/GuiFonts.h"
#include "platform/ui/detail/SdlGl3GuiBackend.h"

namespace kora {

detail::GuiPass* detail::GuiPass::current = nullptr;

namespace {
std::map<const World*, GuiSystem*>& Systems() {
    static std::map<const World*, GuiSystem*> systems;
    return systems;
}

// Keeps the previous ImGui context current again when a scope ends.
struct ContextScope {
    ImGuiContext* previous;
    explicit ContextScope(ImGuiContext* c) : previous(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(c); }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
};

constexpr const char* kFullScreenWindow = "##KoraGui";
}  // namespace

GuiSystem& GuiSystem::Install(World& world) {
    if (GuiSystem* existing = Of(world)) return *existing;
    GuiSystem& s = world.OwnSystem(std::unique_ptr<GuiSystem>(new GuiSystem(world)));
    Systems()[&world] = &s;
    return s;
}

void GuiSystem::OnWorldDestroyed(World& world) {
    auto& systems = Systems();
    if (auto it = systems.find(&world); it != systems.end() && it->second == this) systems.erase(it);
}

GuiSystem* GuiSystem::Of(const World& world) {
    auto it = Systems().find(&world);
    return it == Systems().end() ? nullptr : it->second;
}

GuiSystem::GuiSystem(World& world) : world_(world) {
    ContextScope scope(nullptr);
    context_ = ImGui::CreateContext(detail::GuiFonts::SharedAtlas());
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window layout is not saved between runs
    io.LogFilename = nullptr;
    io.FontDefault = detail::GuiFonts::Regular();
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 8;
    style.FrameRounding = 4;
    style.Colors[ImGuiCol_WindowBg].w = 0.9f;
}

GuiSystem::~GuiSystem() {
    if (inPass_ && detail::GuiPass::current == &pass_) detail::GuiPass::current = nullptr;
    DetachWindow();
    ImGui::DestroyContext(context_);
    world_.RemoveSystem(this);
    auto& systems = Systems();
    if (auto it = systems.find(&world_); it != systems.end() && it->second == this) systems.erase(it);
}

bool GuiSystem::AttachWindow(Window& window) {
    bool ok = AttachWindow(static_cast<SDL_Window*>(window.NativeWindow()), window.GlContext(),
                           window.IsGlEs() ? "#version 300 es" : "#version 330 core");
    if (!ok) return false;
    window_ = &window;
    listener_ = window.AddEventListener(
        [this](const void* event) { ProcessEvent(*static_cast<const SDL_Event*>(event)); });
    return true;
}

bool GuiSystem::AttachWindow(SDL_Window* window, void* glContext, const char* glslVersion) {
    DetachWindow();
    ContextScope scope(context_);
    backend_ = detail::SdlGl3GuiBackend::Start(window, glContext, glslVersion);
    return backend_ != nullptr;
}

void GuiSystem::DetachWindow() {
    if (window_) window_->RemoveEventListener(listener_);
    window_ = nullptr;
    listener_ = 0;
    ContextScope scope(context_);
    backend_.reset();
}

void GuiSystem::DrawToWindow() {
    FinishPass();
    if (!backend_) return;
    ContextScope scope(context_);
    ImDrawData* data = ImGui::GetDrawData();
    if (data && data->Valid) backend_->Render(data);
}

bool GuiSystem::ProcessEvent(const SDL_Event& event) {
    if (!backend_) return false;
    ContextScope scope(context_);
    return static_cast<detail::SdlGl3GuiBackend&>(*backend_).ProcessEvent(event);
}

void GuiSystem::SetScreenSize(float width, float height) {
    width_ = width >= 1 ? width : 1;
    height_ = height >= 1 ? height : 1;
}

Vector2 GuiSystem::ScreenSize() const {
    if (const UiSystem* ui = UiSystem::Of(world_)) return ui->ScreenSize();
    return {width_, height_};
}

void GuiSystem::OnGuiBegin(World& world) {
    overlay_.RecordFrame(world.time.unscaledDeltaTime);
    if (world.input.GetKeyDown("F1")) overlay_.visible = !overlay_.visible;
    ImGui::SetCurrentContext(context_);
    pass_ = detail::GuiPass{};
    pass_.begin = [](void* system) { static_cast<GuiSystem*>(system)->BeginFrame(); };
    pass_.system = this;
    Vector2 size = ScreenSize();
    pass_.screenWidth = size.x;
    pass_.screenHeight = size.y;
    detail::GuiPass::current = &pass_;
    inPass_ = true;
    // Headless, ImGui's frame waits for a Gui:: call that draws. While a pointer is down, or was at
    // the last frame ImGui saw, it begins at once, so ImGui sees every frame of a press and its
    // release and a button never takes a click from a press it did not see begin or end.
    const Input& in = world.input;
    const bool pointerDown =
        !in.Touches().empty() || in.GetMouseButton(0) || in.GetMouseButton(1) || in.GetMouseButton(2);
    if (backend_ || overlay_.visible || pointerDown || pointerDownAtLastFrame_) pass_.begin(this);
    pointerDownAtLastFrame_ = pointerDown;  // a pointer down begins the frame above
}

void GuiSystem::BeginFrame() {
    pass_.open = true;
    ImGuiIO& io = ImGui::GetIO();
    Vector2 size = ScreenSize();
    if (backend_) backend_->NewFrame();
    if (!backend_ || io.DisplaySize.x <= 0 || io.DisplaySize.y <= 0) io.DisplaySize = {size.x, size.y};
    io.DeltaTime = std::max(world_.time.unscaledDeltaTime, 1e-4f);
    // The pointer comes from world.input, the one path for players and scripts: the mouse, or the
    // first finger when the screen is touched.
    const Input& in = world_.input;
    Vector2 mouse = in.MousePosition();
    bool buttons[3] = {in.GetMouseButton(0), in.GetMouseButton(1), in.GetMouseButton(2)};
    if (!in.Touches().empty()) {
        const Input::Touch& t = in.Touches().front();
        mouse = t.position;
        buttons[0] = t.phase != Input::Touch::Phase::Ended;
    }
    io.MousePos = {mouse.x, mouse.y};
    for (int i = 0; i < 3; ++i) io.MouseDown[i] = buttons[i];
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin(kFullScreenWindow, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(2);
    pass_.screenWidth = io.DisplaySize.x;
    pass_.screenHeight = io.DisplaySize.y;
}

void GuiSystem::OnGuiEnd(World&) { FinishPass(); }

void GuiSystem::FinishPass() {
    if (!inPass_) return;
    inPass_ = false;
    detail::GuiPass::current = nullptr;
    ImGui::SetCurrentContext(context_);
    if (!pass_.open) {
        // Nothing drew: what the pass tells the others is what an empty pass would.
        if (ContentWatcher::Problem().empty()) {
            lastButtons_.clear();
            wantsMouse_ = false;
            if (UiSystem* ui = UiSystem::Of(world_)) ui->SetGuiMouse(false, {});
            return;
        }
        BeginFrame();  // the content problem's window
    }
    ImGuiContext& g = *GImGui;
    // A component that left a Begin or Push open must not break the frame for everyone.
    ImGui::ErrorCheckEndWindowRecover(nullptr);
    while (g.CurrentWindow && std::string_view(g.CurrentWindow->Name) != kFullScreenWindow &&
           g.CurrentWindowStack.Size > 1)
        ImGui::End();
    ImGui::End();
    if (overlay_.visible) overlay_.Draw(world_);
    overlay_.DrawContentProblem();
    ImGui::ErrorCheckEndFrameRecover(nullptr);
    // The GUI owns the mouse only where it really is: over one of its own windows (the overlay's,
    // while F1 shows them), over a Gui:: element, or while dragging something of a window (a
    // slider pulled past its edge). A press on the full-screen window's empty background makes
    // ImGui "hold" that window for as long as the button is down; that is the canvases' press,
    // not the GUI's, so it is not counted.
    ImGuiWindow* full = ImGui::FindWindowByName(kFullScreenWindow);
    auto ownWindow = [full](const ImGuiWindow* w) { return w && w->RootWindow != full; };
    const bool holdsItem = g.ActiveId != 0 && ownWindow(g.ActiveIdWindow);
    wantsMouse_ = pass_.itemHovered || holdsItem || ownWindow(g.HoveredWindow);
    // Where the GUI draws, so the canvases can tell at once whether a press lands on it: the
    // pointer may have jumped there this very frame (a tap), before ImGui has seen it hover.
    std::vector<UiRect> areas;
    for (const ImGuiWindow* w : g.Windows)
        if (w->Active && !w->Hidden && !w->IsFallbackWindow && w == w->RootWindow && w != full)
            areas.push_back({w->Pos.x, w->Pos.y, w->Size.x, w->Size.y});
    for (const ButtonRecord& b : pass_.buttons) areas.push_back(b.rect);
    ImGui::Render();  // drawn by DrawToWindow, from the renderer, before the frame is presented
    lastButtons_ = std::move(pass_.buttons);
    if (UiSystem* ui = UiSystem::Of(world_)) ui->SetGuiMouse(holdsItem, std::move(areas));
}

}  // namespace kora
