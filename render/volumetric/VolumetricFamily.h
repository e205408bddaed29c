// The volumetric light family: mesh volumetric light, zoom volumetric light and the
// screen-space light shafts. RegisterVolumetricFamily registers the volume components,
// the features with their settings readers and the hot-fix members.
#pragma once

void RegisterVolumetricFamily();
