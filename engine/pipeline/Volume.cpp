#include "engine/pipeline/Volume.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Physics2D.h"
#include "engine/pipeline/VolumeManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

Volume::Volume() = default;

Volume::~Volume() {
    VolumeManager::Instance().Unregister(this);
}

void Volume::OnEnable() {
    VolumeManager::Instance().Register(this);
}

void Volume::OnDisable() {
    VolumeManager::Instance().Unregister(this);
}

void Volume::Fields(FieldArchive& archive) {
    Behaviour::Fields(archive);
    archive.Field("isGlobal", isGlobal);
    archive.Field("weight", weight);
    archive.Field("priority", priority);
    archive.Field("blendDistance", blendDistance);
}

float Volume::DistanceTo(Vector3 position) const {
    const auto* collider = gameObject() ? gameObject()->GetComponent<Collider2D>() : nullptr;
    if (!collider || !collider->IsActiveAndEnabled())
        return -1;
    const Rect r = collider->WorldBounds();
    const float dx = std::max({r.xMin() - position.x, 0.0f, position.x - r.xMax()});
    const float dy = std::max({r.yMin() - position.y, 0.0f, position.y - r.yMax()});
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace engine
