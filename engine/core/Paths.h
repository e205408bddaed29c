// Where files live: the persistent-data directory (writable, survives updates), the
// packaged resources directory (read-only, shipped with the application) and the
// application data path. Each is rooted by Configure(), or by an environment variable
// (KESTREL_PERSISTENT_DATA, KESTREL_PACKAGED_DIR, KESTREL_DATA_DIR), or defaults next
// to the user's data folder, so tests run in temporary folders.
#pragma once

#include <string>

namespace engine {

struct PathSettings {
    std::string persistentDataPath;
    std::string packagedPath;
    std::string dataPath;
};

class Paths {
public:
    static void Configure(const PathSettings& settings);
    static std::string PersistentDataPath();
    static std::string PackagedPath();
    static std::string DataPath();
    // Directory of the running executable.
    static std::string ExecutableDir();
};

} // namespace engine
