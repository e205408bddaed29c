// The shadows family: projected shadows (the ProjShadow scene component, feature and
// pass) and the plane reflection. RegisterShadowsFamily registers the volume
// components, the scene component, the features with their settings readers and the
// hot-fix members.
#pragma once

void RegisterShadowsFamily();
