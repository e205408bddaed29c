// RenderContext: where passes hand their command lists during a camera's frame. The
// lists are copied into the camera's frame record and executed after recording ends,
// so a pass may clear and reuse its list at once.
#pragma once

#include "engine/pipeline/CommandBuffer.h"
#include "engine/pipeline/RenderingData.h"

#include <string>
#include <vector>

namespace engine {

// One executed command list: who handed it over ("Renderer" for the renderer's own
// steps, else the pass name) and the list's tag.
struct ExecutedList {
    std::string origin;
    std::string tag;
    std::vector<Command> commands;
};

struct CameraFrame {
    CameraData camera;
    std::vector<ExecutedList> lists;
};

struct FrameRecord {
    int frameIndex = 0;
    std::vector<CameraFrame> cameras;
};

class RenderContext {
public:
    explicit RenderContext(CameraFrame& frame) : m_frame(frame) {}

    void ExecuteCommandBuffer(const CommandBuffer& cmd);
    // The origin of the lists handed over from now on.
    void SetOrigin(std::string origin) { m_origin = std::move(origin); }

private:
    CameraFrame& m_frame;
    std::string m_origin = "Renderer";
};

// Temporary targets acquired and not released, in order of acquisition.
std::vector<int> LiveTemporaries(const CameraFrame& frame);

// Every camera's executed commands, one per line, for tests and people.
std::string FrameDumpText(const FrameRecord& frame);
std::string CameraDumpText(const CameraFrame& frame);

} // namespace engine
