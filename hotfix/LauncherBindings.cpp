#include "hotfix/LauncherBindings.h"

#include "engine/core/Log.h"
#include "engine/mono/Domain.h"
#include "engine/mono/Runtime.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace {

using engine::mono::ToUtf8;

MonoString* Text(const std::string& s) {
    return mono_string_new_len(mono_domain_get(), s.data(), static_cast<unsigned>(s.size()));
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

MonoString* Data_GetText(int which) {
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

void Data_SetText(int which, MonoString* value) {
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
        // An unknown code reads as 0, which the caller cannot tell from a field that holds 0.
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
        // Flags travel as integers. Any non-zero value sets the flag, so writing 5 reads back as
        // 1.
        DataManager::UseLocalRes = value != 0;
        break;
    default:
        break;
    }
}

void Data_ResetLiveData() {
    DataManager::ResetLiveData();
}

MonoString* Hot_GetText(int which) {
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
MonoString* Hot_GetRecord(int which) {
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

MonoBoolean Hot_IsLoadHot(MonoString* urlVer, MonoString* localVer) {
    try {
        return CoolFramework::HotLoadManager::IsLoadHot(ToUtf8(urlVer), ToUtf8(localVer));
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("HotLoadManager.IsLoadHot: {}", e.what()));
        return false;
    }
}

} // namespace

void RegisterLauncherBindings() {
    static bool done = false;
    if (done)
        return;
    done = true;
    using engine::mono::Runtime;
    auto add = [](const char* name, const void* fn) { Runtime::AddInternalCall(name, fn); };
    add("DataManager::Internal_GetText", reinterpret_cast<const void*>(&Data_GetText));
    add("DataManager::Internal_SetText", reinterpret_cast<const void*>(&Data_SetText));
    add("DataManager::Internal_GetInt", reinterpret_cast<const void*>(&Data_GetInt));
    add("DataManager::Internal_SetInt", reinterpret_cast<const void*>(&Data_SetInt));
    add("DataManager::Internal_ResetLiveData", reinterpret_cast<const void*>(&Data_ResetLiveData));
    add("HotLoadManager::Internal_GetText", reinterpret_cast<const void*>(&Hot_GetText));
    add("HotLoadManager::Internal_GetRecord", reinterpret_cast<const void*>(&Hot_GetRecord));
    add("HotLoadManager::Internal_IsLoadHot", reinterpret_cast<const void*>(&Hot_IsLoadHot));
}
