// RainScreenRenderFeature: a scene component without behaviour; it exists so that scenes carrying it load.
#pragma once

#include "engine/core/Component.h"

class RainScreenRenderFeature : public engine::Behaviour {};
