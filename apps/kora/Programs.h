#pragma once
// The programs inside `kora`, one per mode.

#include "apps/kora/CommandLine.h"

namespace kora::app {

int RunPrefs(const Options& o);
int RunContentCheck(const Options& o);
int RunHeadless(const Options& o);
int RunWindow(const Options& o);

}  // namespace kora::app
