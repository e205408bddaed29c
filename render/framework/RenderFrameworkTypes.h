// Registers the framework's volume component and scene component types (and Volume) by name, so
// that the blended stack holds a TempVolume and scene documents can carry the
// behaviour-less components, and the template feature with the feature registry. Safe
// to call more than once.
#pragma once

void RegisterRenderFrameworkTypes();
