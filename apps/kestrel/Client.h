// Client: one run of the kestrel client. It roots the paths, reads the settings file,
// opens the window (or the headless device), builds the start scene with Main and the
// cameras hot-fix code stacks on, renders every frame through the render pipeline, and
// ends on a closed window, SIGINT/SIGTERM or the frame count — always through the
// application-quit notification, then the screenshot and the frame dump.
//
//   ClientOptions options = *ParseClientOptions(argc, argv, error);
//   return RunClient(options);
#pragma once

#include "apps/kestrel/ClientOptions.h"

// The process exit code: 0 after a clean stop (also when the settings or a server were
// wrong: that is shown and logged, and the client runs on until asked to stop), 1 when
// no graphics device could be made or the screenshot could not be written.
int RunClient(const ClientOptions& options);
