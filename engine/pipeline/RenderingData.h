// What a feature and a pass know about the camera being rendered.
#pragma once

#include "engine/core/Math.h"
#include "engine/pipeline/RenderTypes.h"

#include <cstdint>
#include <string>

namespace engine {

class Camera;
class CameraRenderer;

struct CameraData {
    // The camera's scene-object name; features choose cameras by it.
    std::string name;
    // The engine camera, when there is one (recording alone needs none).
    const Camera* camera = nullptr;

    int pixelWidth = 0;
    int pixelHeight = 0;
    // The pixel size after dynamic-resolution scaling.
    int scaledPixelWidth = 0;
    int scaledPixelHeight = 0;
    // The camera colour target's description: width and height are the scaled pixel size.
    TargetDescriptor cameraTargetDescriptor;
    bool isHdrEnabled = false;
    bool postProcessEnabled = true;
    bool isStereoEnabled = false;
    bool orthographic = true;
    float orthographicSize = 5;

    uint32_t cullingMask = 0xFFFFFFFFu;
    uint8_t clearFlags = ClearAll;
    Color backgroundColor{0, 0, 0, 1};
    Vector3 position;

    // A camera of the given name and size with the default target description.
    static CameraData Make(std::string name, int width, int height, bool hdr = false, int depthBits = 24);
    // The record of an engine camera: its object's name, pixel viewport, projection,
    // culling mask and clear settings.
    static CameraData FromCamera(const Camera& camera);
};

struct RenderingData {
    CameraData cameraData;
    CameraRenderer* renderer = nullptr;
};

} // namespace engine
