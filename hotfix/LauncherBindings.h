// Internal calls behind DataManager, HotLoadManager and their update records in the
// host API assembly.
#pragma once

void RegisterLauncherBindings();
