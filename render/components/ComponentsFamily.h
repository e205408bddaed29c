// RegisterComponentsFamily: the scene effect components (Rain, VertexBezier,
// MeshRootPos, Radar) by name, so scenes that carry them load. Safe to call more than once.
#pragma once

void RegisterComponentsFamily();
