/*
 * Passes the light's settings by name to a field archive, after the base behaviour's own fields.
 */
#include "engine/gfx/Light.h"

#include "engine/core/FieldArchive.h"

namespace engine {

void Light::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("type", type);
    a.Field("color", color);
    a.Field("intensity", intensity);
    a.Field("range", range);
    a.Field("spotAngle", spotAngle);
}

} // namespace engine
