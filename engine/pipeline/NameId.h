// NameId: process-wide ids for shader property names, temporary-target names and
// shader-pass tags. Ids are stable for the life of the process, so passes may look
// their names up once and keep the ids.
//
//   static const int tempId = engine::NameId::Of("_TempTargetId");
#pragma once

#include <string>
#include <string_view>

namespace engine {

class NameId {
public:
    // The id of name, created on first use; ids start at 1.
    static int Of(std::string_view name);
    // The name of an id ("" for an id never handed out).
    static const std::string& NameOf(int id);
};

} // namespace engine
