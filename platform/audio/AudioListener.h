#pragma once
// Marks where the player hears from: put one on the camera. With several enabled in a world, the one
// enabled most recently is used; with none, the world origin facing +Z.

#include <vector>

#include "platform/core/Component.h"

namespace kora {

class AudioListener : public Component {
public:
    // The listener of a world, or nullptr when it has none enabled.
    static AudioListener* Active(const World& world);

    ~AudioListener() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static std::vector<AudioListener*>& Enabled();
};

}  // namespace kora
