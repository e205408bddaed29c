// Behaviour lives in Component.h; this header exists so a behaviour's file can say
// what it derives from.
#pragma once
#include "engine/core/Component.h"
