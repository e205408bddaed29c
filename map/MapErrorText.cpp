/*
 * Picks the user's wording for an exception by its dynamic type, falling back to what() for types
 * it does not know.
 */
#include "map/MapErrorText.h"

#include "map/MapFormatError.h"

#include "engine/core/ErrorText.h"

#include <fmt/format.h>

#include <filesystem>

namespace Map {

std::string MapErrorText(const std::exception& error, const std::string& subject) {
    if (const auto* format = dynamic_cast<const MapFormatError*>(&error))
        return format->UserText();
    if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        const std::string path = file->path1().string();
        const std::string reason = engine::FileErrorReason(file->code());
        // Without a path there is nothing to prefix; otherwise path1 is named unless it equals
        // subject.
        return path.empty() || path == subject ? reason : fmt::format("{} {}", path, reason);
    }
    return error.what();
}

} // namespace Map
