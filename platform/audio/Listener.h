#pragma once
// The global listening state: master volume and the pause that silences the game (not the menu).
// Both are process-wide and survive scene loads; every AudioSystem reads them each frame.

namespace kora {

class Listener {
public:
    // 0..1, applied on top of every source's volume. Values outside are clamped; NaN is ignored.
    static void SetVolume(float volume);
    static float Volume();

    // While paused, every source holds its place and is silent, except those with
    // ignoreListenerPause (the pause menu's own sounds). Unpausing resumes them where they were.
    static void SetPaused(bool paused);
    static bool IsPaused();
};

}  // namespace kora
