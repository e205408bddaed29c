/*
 * Lets managed code use a ProjShadow through its instance id: each accessor looks the component up
 * again with ShadowById and keeps no pointer between calls, and colours cross the boundary through
 * pointers.
 */
#include "hotfix/ShadowBindings.h"

#include "engine/core/Math.h"
#include "engine/mono/InternalCalls.h"
#include "render/shadows/ProjShadow.h"

namespace {

ProjShadow* ShadowById(int id) {
    return dynamic_cast<ProjShadow*>(engine::Object::FindByInstanceId(id));
}

float ProjShadow_GetGradient(int id) {
    const ProjShadow* s = ShadowById(id);
    return s ? s->gradient : 0.0f;
}

void ProjShadow_SetGradient(int id, float value) {
    if (ProjShadow* s = ShadowById(id))
        s->gradient = value;
}

void ProjShadow_GetColor(int id, engine::Color* out) {
    // The caller's colour is written in both cases, so without a shadow it reads transparent black
    // and not whatever its memory held.
    const ProjShadow* s = ShadowById(id);
    *out = s ? s->c : engine::Color{0, 0, 0, 0};
}

void ProjShadow_SetColor(int id, engine::Color* value) {
    // The value is read only when the shadow exists.
    if (ProjShadow* s = ShadowById(id))
        s->c = *value;
}

void ProjShadow_Init(int id) {
    if (ProjShadow* s = ShadowById(id))
        s->init();
}

} // namespace

void RegisterShadowBindings() {
    engine::mono::RegisterInternalCalls({
        {"Kestrel.ProjShadow::Internal_GetGradient", &ProjShadow_GetGradient},
        {"Kestrel.ProjShadow::Internal_SetGradient", &ProjShadow_SetGradient},
        {"Kestrel.ProjShadow::Internal_GetColor", &ProjShadow_GetColor},
        {"Kestrel.ProjShadow::Internal_SetColor", &ProjShadow_SetColor},
        {"Kestrel.ProjShadow::Internal_Init", &ProjShadow_Init},
    });
}
