#pragma once
// The properties asset as the gameplay code reads it: the loaded Kora_Properties, or a copy with
// the asset's defaults while it cannot be loaded, so a missing or broken file degrades to default
// thresholds instead of stopping the play. A failed load is retried only when the content folder
// changes, so a frame loop does not read (and log about) a missing file every frame.

#include "gameplay/Kora_Properties.h"

namespace kora {

const Kora_Properties& GameProperties();

}  // namespace kora
