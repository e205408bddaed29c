// Main's LiveVideo section: the live-video engine goes when the application quits.
#include "launcher/Main.h"

#include "livevideo/ZegoUtils.h"

void Main::InstallLiveVideo() {
    hooks().destroyLiveVideo = [] { CoolFramework::ZegoUtils::DestroyEngine(); };
}

namespace {
// Whatever links this member gets the quit hook too.
[[maybe_unused]] const bool kLiveVideoInstalled = (Main::InstallLiveVideo(), true);
} // namespace
