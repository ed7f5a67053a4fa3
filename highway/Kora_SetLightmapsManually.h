#pragma once
// Copies the baked-light placement (lightmap index, scale and offset) of an object tree onto a copy
// of it, renderer by renderer in hierarchy order. The road pool gives every segment copy its
// template's lighting this way.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class MeshRenderer;

class Kora_SetLightmapsManually : public Component {
public:
    static constexpr const char* kObjectName = "SetLightmaps";

    std::vector<Handle<MeshRenderer>> referenceRenderers;  // of the last pair aligned
    std::vector<Handle<MeshRenderer>> targetRenderers;

    // The registered copier; else the scene's; else a new object "SetLightmaps" carrying one.
    static Kora_SetLightmapsManually* Instance();

    // Target renderer i takes the lightmap settings of reference renderer i. A target with more
    // renderers than the reference gets no settings for the extra ones.
    void AlignLightmaps(const SceneObject& reference, SceneObject& target);

    void OnCreated() override;

private:
    static inline Handle<Kora_SetLightmapsManually> registered_;
};

}  // namespace kora
