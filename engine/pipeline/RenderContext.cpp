/*
 * Appends command lists to a camera's frame record and reads such records back, to find the
 * temporaries still held or to print them as text. The readers walk lists and commands in recorded
 * order, so their results follow the order in which lists were handed over.
 */
#include "engine/pipeline/RenderContext.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

void RenderContext::ExecuteCommandBuffer(const CommandBuffer& cmd) {
    m_frame.lists.push_back({m_origin, cmd.name, cmd.Commands()});
}

std::vector<int> LiveTemporaries(const CameraFrame& frame) {
    std::vector<int> live;
    for (const auto& list : frame.lists)
        for (const auto& command : list.commands) {
            if (const auto* get = std::get_if<cmd::GetTemporaryRT>(&command)) {
                // Acquiring a held name again keeps its first place, and one release drops it
                // however often it was acquired: get 3, get 5, get 3, release 3 leaves only 5.
                if (std::find(live.begin(), live.end(), get->nameId) == live.end())
                    live.push_back(get->nameId);
            } else if (const auto* release = std::get_if<cmd::ReleaseTemporaryRT>(&command)) {
                std::erase(live, release->nameId);
            }
        }
    return live;
}

std::string CameraDumpText(const CameraFrame& frame) {
    const CameraData& c = frame.camera;
    std::string out =
        fmt::format("camera \"{}\" {}x{} scaled {}x{} {} depth {}{}{} ortho {}\n", c.name, c.pixelWidth,
                    c.pixelHeight, c.scaledPixelWidth, c.scaledPixelHeight,
                    ToString(c.cameraTargetDescriptor.colorFormat), c.cameraTargetDescriptor.depthBufferBits,
                    c.isHdrEnabled ? " hdr" : "", c.postProcessEnabled ? " post" : "", c.orthographicSize);
    const std::string* origin = nullptr;
    for (const auto& list : frame.lists) {
        // Neighbouring lists of one origin share a heading; an origin that returns after another
        // gets a new one.
        if (!origin || *origin != list.origin) {
            out += "  " + list.origin + "\n";
            origin = &list.origin;
        }
        out += "    [" + list.tag + "]\n";
        int depth = 0;
        for (const auto& command : list.commands) {
            // An end steps out before printing and a begin steps in after, so a pair lines up:
            // begin at 6 spaces, content at 8, end at 6. The clamp keeps an unmatched end from
            // giving a negative space count.
            if (std::holds_alternative<cmd::EndSample>(command))
                depth = std::max(depth - 1, 0);
            out += std::string(6 + 2 * depth, ' ') + ToString(command) + "\n";
            if (std::holds_alternative<cmd::BeginSample>(command))
                ++depth;
        }
    }
    return out;
}

std::string FrameDumpText(const FrameRecord& frame) {
    std::string out = fmt::format("frame {}\n", frame.frameIndex);
    for (const auto& camera : frame.cameras)
        out += CameraDumpText(camera);
    return out;
}

} // namespace engine
