// Main's Settings section: each subsystem gets the part of the update settings it needs
// from the composition root, so none of them reads DataManager itself. The values hot-fix
// code may change after start (the development flag, the live-room role) are handed down
// as where to read them.
#include "launcher/Main.h"

#include "launcher/update/DataManager.h"
#include "livevideo/ZegoUtils.h"
#include "resources/ResLoader.h"

void Main::HandDownSettings() {
    CoolFramework::ResLoader::settings = {.useLocalRes = [] { return DataManager::UseLocalRes; }};
    CoolFramework::ZegoUtils::settings = {
        .isZegoTest = DataManager::IsZegoTest,
        .appId_Test = DataManager::appId_Test,
        .appId_Release = DataManager::appId_Release,
        .appSign_Test = DataManager::appSign_Test,
        .appSign_Release = DataManager::appSign_Release,
        .playerType = [] { return DataManager::PlayerType; },
    };
}
