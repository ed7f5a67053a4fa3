/*
 * Registers the probe component and the operations that UI controls can call on it in tests.
 */
#include "UiProbe.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/UiActions.h"

namespace kora::test {

KORA_REGISTER_COMPONENT(UiProbe);
KORA_UI_ACTION(UiProbe, Count);
KORA_UI_ACTION(UiProbe, TakeInt);
KORA_UI_ACTION(UiProbe, TakeFloat);
KORA_UI_ACTION(UiProbe, TakeBool);
KORA_UI_ACTION(UiProbe, TakeText);

}  // namespace kora::test
