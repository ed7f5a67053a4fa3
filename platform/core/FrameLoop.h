#pragma once
// The program's frame loop. On desktop it is a plain loop; in the browser the page owns the loop and
// calls `frame` once per display refresh, so RunFrameLoop returns at once to let the page run (the
// caller's stack stays as it is: what `frame` captures by reference stays alive). Either way `frame`
// runs until it returns false, then `done` runs once.
//
//   RunFrameLoop([&] { world.Tick(dt); return !window.QuitRequested(); }, [&] { Log("bye"); });

#include <functional>

namespace kora {

void RunFrameLoop(std::function<bool()> frame, std::function<void()> done);

}  // namespace kora
