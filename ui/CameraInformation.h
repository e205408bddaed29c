// CameraInformation: which device camera is in front; kept for the game, not read here.
#pragma once

namespace CoolFramework {

struct CameraInformation {
    static inline bool isFrontCamera = true;
};

} // namespace CoolFramework
