// The mask family: tone-mapping masks, hair mask, depth-and-normals prepass, and the
// full-screen and scan-effect mask passes. RegisterMasksFamily registers the volume
// components and the features with their settings readers.
#pragma once

void RegisterMasksFamily();
