#include "launcher/LauncherBindings.h"

#include "engine/core/Log.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "hotfix/HostFailure.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"

#include <fmt/format.h>

namespace {

using engine::mono::ManagedBool;
using engine::mono::ManagedString;
using engine::mono::ToUtf8;

ManagedString* Text(const std::string& s) {
    return engine::mono::NewString(s);
}

// The numbers are the managed side's member codes (DataManager.cs).
std::string* DataText(int which) {
    switch (which) {
    case 0:
        return &DataManager::cloudUserId;
    case 1:
        return &DataManager::roomId;
    case 2:
        return &DataManager::cloudUserName;
    case 3:
        return &DataManager::cId;
    case 4:
        return &DataManager::streamId;
    case 5:
        return &DataManager::WRENUserId;
    default:
        return nullptr;
    }
}

ManagedString* Data_GetText(int which) {
    try {
        switch (which) {
        case 100:
            return Text(DataManager::ApkVersion());
        case 101:
            return Text(DataManager::FeedbackUrl());
        case 102:
            return Text(DataManager::ErrCollectUrl());
        case 103:
            return Text(DataManager::WebSocketUrl());
        default:
            break;
        }
        std::string* field = DataText(which);
        return field ? Text(*field) : nullptr;
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("DataManager: {}", e.what()));
        return nullptr;
    }
}

void Data_SetText(int which, ManagedString* value) {
    if (std::string* field = DataText(which))
        *field = ToUtf8(value);
}

int Data_GetInt(int which) {
    switch (which) {
    case 0:
        return DataManager::PlayerType;
    case 1:
        return static_cast<int>(DataManager::CurLoginType);
    case 2:
        return DataManager::UseLocalRes ? 1 : 0;
    default:
        return 0;
    }
}

void Data_SetInt(int which, int value) {
    switch (which) {
    case 0:
        DataManager::PlayerType = value;
        break;
    case 1:
        DataManager::CurLoginType = static_cast<DataManager::LoginType>(value);
        break;
    case 2:
        DataManager::UseLocalRes = value != 0;
        break;
    default:
        break;
    }
}

void Data_ResetLiveData() {
    DataManager::ResetLiveData();
}

ManagedString* Hot_GetText(int which) {
    switch (which) {
    case 0:
        return Text(CoolFramework::HotLoadManager::localPath);
    case 1:
        return Text(CoolFramework::HotLoadManager::manifestName);
    case 2:
        return Text(CoolFramework::HotLoadManager::abResourcestName);
    case 3:
        return Text(CoolFramework::HotLoadManager::startBackPath);
    case 4:
        return Text(CoolFramework::HotLoadManager::loadingUIPath);
    default:
        return nullptr;
    }
}

// The records as JSON; the managed side maps them onto its own record classes.
ManagedString* Hot_GetRecord(int which) {
    switch (which) {
    case 0:
        return Text(CoolFramework::HotLoadManager::localManifest.ToJson());
    case 1:
        return Text(CoolFramework::HotLoadManager::urlManifest.ToJson());
    case 2:
        return CoolFramework::HotLoadManager::config ? Text(CoolFramework::HotLoadManager::config->ToJson())
                                                     : nullptr;
    default:
        return nullptr;
    }
}

// Hot-fix code's manifest record as JSON; a text that is not a manifest fails the call
// (HostFailure) and leaves the record as it was.
void Hot_SetRecord(int which, ManagedString* json) {
    HostFailure::Guard([&] {
        CoolFramework::Manifest* record = which == 0   ? &CoolFramework::HotLoadManager::localManifest
                                          : which == 1 ? &CoolFramework::HotLoadManager::urlManifest
                                                       : nullptr;
        if (!record)
            throw std::invalid_argument(fmt::format("HotLoadManager: no manifest record {}", which));
        *record = CoolFramework::Manifest::FromJson(ToUtf8(json));
    });
}

ManagedBool Hot_IsLoadHot(ManagedString* urlVer, ManagedString* localVer) {
    try {
        return CoolFramework::HotLoadManager::IsLoadHot(ToUtf8(urlVer), ToUtf8(localVer));
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("HotLoadManager.IsLoadHot: {}", e.what()));
        return false;
    }
}

} // namespace

void RegisterLauncherBindings() {
    engine::mono::RegisterInternalCalls({
        {"DataManager::Internal_GetText", &Data_GetText},
        {"DataManager::Internal_SetText", &Data_SetText},
        {"DataManager::Internal_GetInt", &Data_GetInt},
        {"DataManager::Internal_SetInt", &Data_SetInt},
        {"DataManager::Internal_ResetLiveData", &Data_ResetLiveData},
        {"HotLoadManager::Internal_GetText", &Hot_GetText},
        {"HotLoadManager::Internal_GetRecord", &Hot_GetRecord},
        {"HotLoadManager::Internal_SetRecord", &Hot_SetRecord},
        {"HotLoadManager::Internal_IsLoadHot", &Hot_IsLoadHot},
    });
}
