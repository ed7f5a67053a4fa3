#pragma once
// What the desktop can do for a window that wants the full screen. A desktop's window manager makes
// a window full screen when asked; with none (a bare X server, a kiosk) nobody answers, and SDL still
// reports the full-screen size while the window keeps its old one. The window then does it itself.
// Kept apart from Window.cpp because the X11 headers define names (Window, None, Bool) that clash.

struct SDL_Window;

namespace kora::detail {

// False only when the window is on an X server whose window manager cannot make windows full screen
// (or there is no window manager at all). Elsewhere (Wayland, phones, other systems) true.
bool DesktopCanFullscreen(SDL_Window* window);

// The window's size as the display server has it, in its pixels; false when that cannot be asked
// (not on X11). Tells what the player really sees, whatever SDL assumes.
bool ServerWindowSize(SDL_Window* window, int& width, int& height);

}  // namespace kora::detail
