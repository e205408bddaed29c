// Internal calls behind ZegoUtils and AndroidUtils of the host API assembly
// (managed/KestrelHost/Platform.cs): live-video rooms and the account SDK requests.
#pragma once

void RegisterPlatformBindings();
