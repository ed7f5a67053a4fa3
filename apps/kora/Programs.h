#pragma once
// The programs inside `kora`, one per mode.

#include <chrono>

#include "apps/kora/CommandLine.h"

namespace kora::app {

int RunPrefs(const Options& o);
int RunContentCheck(const Options& o);
int RunHeadless(const Options& o);
int RunWindow(const Options& o);

// When the program started: taken as main.cpp's statics are made, before main() runs.
std::chrono::steady_clock::time_point ProgramStart();

}  // namespace kora::app
