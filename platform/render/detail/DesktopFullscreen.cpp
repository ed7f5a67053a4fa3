/*
 * Asks the X server directly about the desktop and the window, because SDL's own answers can
 * differ from what the server did. Both functions go through AsX11, which unwraps an SDL window
 * into its X11 display and window id. Where that fails, or X11 was not built in, they return fixed
 * answers.
 */
#include "platform/render/detail/DesktopFullscreen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef KORA_HAS_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace kora::detail {

#ifdef KORA_HAS_X11
namespace {
struct XWindow {
    Display* display = nullptr;
    ::Window window = 0;
};

bool AsX11(SDL_Window* w, XWindow& out) {
    SDL_SysWMinfo info;
    // SDL reads this version to know which struct layout the caller has, so it must be filled in
    // before the query.
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return out.display != nullptr;
}
}  // namespace

bool DesktopCanFullscreen(SDL_Window* w) {
    XWindow x;
    if (!AsX11(w, x)) return true;
    // A window manager that can do it lists the full-screen state among what it supports.
    Atom supported = XInternAtom(x.display, "_NET_SUPPORTED", True);
    // True means look up only: an atom no client ever created comes back as 0.
    Atom fullscreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == 0 || fullscreen == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(x.display, DefaultRootWindow(x.display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &remaining, &data) == Success &&
        data && format == 32) {
        // Xlib hands format 32 data back as an array of longs, the size of Atom, even where long
        // is 64 bits.
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data) XFree(data);
    return found;
}

bool ServerWindowSize(SDL_Window* w, int& width, int& height) {
    XWindow x;
    XWindowAttributes a;
    if (!AsX11(w, x) || !XGetWindowAttributes(x.display, x.window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}
#else
bool DesktopCanFullscreen(SDL_Window*) { return true; }
bool ServerWindowSize(SDL_Window*, int&, int&) { return false; }
#endif

}  // namespace kora::detail
