// The gameplay core's two data assets join the content check.
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_Properties.h"

namespace kora {
KORA_REGISTER_DATA_ASSET(Kora_Properties);
KORA_REGISTER_DATA_ASSET(Kora_PlayerVehicles);
}  // namespace kora
