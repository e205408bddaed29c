// The shadows family: projected shadows (the ProjShadow scene component, feature and
// pass) and the plane reflection, plus the battle test scene they are shown in.
// RegisterShadowsFamily registers the volume components, the scene components, the
// features with their settings readers, the hot-fix members, the scene builder and the
// showcases.
#pragma once

void RegisterShadowsFamily();
