// Internal calls behind DataManager, HotLoadManager and their update records in the
// host API assembly. They live with the launcher because these holders are its own; the
// hot-fix host below it never reads them.
#pragma once

void RegisterLauncherBindings();
