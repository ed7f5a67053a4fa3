/*
 * Exposes the shadow's settings as named fields and keeps the component in the RenderScene's
 * `blobs` list for as long as it is enabled; no drawing happens here.
 */
#include "platform/render/BlobShadow.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/RenderScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(BlobShadow);

void BlobShadow::Fields(FieldVisitor& f, BlobShadow& c) {
    f("width", c.width);
    f("length", c.length);
    f("opacity", c.opacity);
    f("alwaysShow", c.alwaysShow);
}

void BlobShadow::OnEnabled() { RenderScene::Add(GetWorld(), &RenderScene::blobs, this); }
void BlobShadow::OnDisabled() { RenderScene::Remove(GetWorld(), &RenderScene::blobs, this); }

}  // namespace kora
