// MapFinalPostPass: a scene component without behaviour; it exists so that scenes carrying it load.
#pragma once

#include "engine/core/Component.h"

class MapFinalPostPass : public engine::Behaviour {};
