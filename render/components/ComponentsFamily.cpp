/*
 * Registers the scene components by name, leaving a name that is already present untouched.
 */
#include "render/components/ComponentsFamily.h"

#include "engine/core/ComponentRegistry.h"
#include "render/components/MeshRootPos.h"
#include "render/components/Radar.h"
#include "render/components/Rain.h"
#include "render/components/VertexBezier.h"

namespace {
// The test looks at the name alone, so whichever type was registered first under it stays.
template <class T> void RegisterOnce(const char* name) {
    if (!engine::ComponentRegistry::IsRegistered(name))
        engine::ComponentRegistry::Register<T>(name);
}
} // namespace

void RegisterComponentsFamily() {
    RegisterOnce<Rain>("Rain");
    RegisterOnce<VertexBezier>("VertexBezier");
    RegisterOnce<MeshRootPos>("MeshRootPos");
    RegisterOnce<Radar>("Radar");
}
