// The volumetric light family: mesh volumetric light, zoom volumetric light and the
// screen-space light shafts. RegisterVolumetricFamily registers the volume components,
// the features with their settings readers, the hot-fix members and the showcases.
#pragma once

void RegisterVolumetricFamily();
