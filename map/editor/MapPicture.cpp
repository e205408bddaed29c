#include "map/editor/MapPicture.h"

#include "map/MapErrorText.h"

#include "engine/core/ErrorText.h"
#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace Map {
namespace {

// The common reasons of a picture that cannot be read; the others as any map file's.
std::string ReasonOf(int error) {
    switch (error) {
    case ENOENT:
        return "文件不存在";
    case EACCES:
    case EPERM:
        return "没有读取权限";
    case EISDIR:
        return "这是一个目录";
    default:
        return engine::FileErrorReason(error);
    }
}

} // namespace

std::shared_ptr<engine::Texture2D> MapPicture::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw MapPictureError(fmt::format("背景图 {} 无法读取：{}", path, ReasonOf(errno)));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw MapPictureError(fmt::format("背景图 {} 无法读取", path));
    int width = 0, height = 0;
    if (!engine::image::ReadSize(bytes, width, height))
        throw MapPictureError(fmt::format("背景图 {} 不是 PNG 或 JPG 图片", path));
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        throw MapPictureError(
            fmt::format("背景图 {} 的大小 {}×{} 不可用（每边 1 至 {} 像素）", path, width, height, MaxSide));
    try {
        return engine::Texture2D::LoadFromMemory(bytes, path);
    } catch (const std::exception& e) {
        // The decoder's own words go to the log; the user is told in the editor's language.
        engine::Log::Error(fmt::format("picture {}: {}", path, e.what()));
        throw MapPictureError(fmt::format("背景图 {} 无法解码：数据不完整或已损坏", path));
    }
}

} // namespace Map
