#pragma once
// A message panel ("Not enough coins"): ShowError shows it with its text, Close hides it again
// three game seconds later. Leaving the screen in those three seconds (the vehicle shop hides the
// menu's canvas) stops the wait with the object, so the panel goes at once then rather than stay
// up for good when the screen comes back.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;
class Text;

class Kora_Error : public Component {
public:
    enum class ErrorType : int { NotEnoughCoins = 0, FreeCoins = 1 };

    Handle<SceneObject> content;  // the panel
    Handle<Text> infoText;
    ErrorType errorType = ErrorType::NotEnoughCoins;  // kept for the designer; not consulted

    static void Fields(FieldVisitor& f, Kora_Error& c);

    // The scene's first message panel, cached; looked up again once the cached one is gone.
    static Kora_Error* Instance();

    void ShowError(const std::string& info, ErrorType type);
    void ShowNotEnoughCoins(const std::string& info) { ShowError(info, ErrorType::NotEnoughCoins); }
    // Hides the panel after 3 game seconds (a timed routine).
    void Close();

    void OnDisabled() override;

private:
    Routine CloseLater();
    bool closing_ = false;  // a Close is waiting out its three seconds
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Kora_Error::ErrorType, "NotEnoughCoins", "FreeCoins");
