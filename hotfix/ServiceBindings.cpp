// Loaders created by hot-fix code live in a table by handle; managed code holds only the
// number, and a loader the collector drops is queued and released on the main thread.
#include "hotfix/ServiceBindings.h"

#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentAssets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/mono/Domain.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"
#include "engine/net/WebSocket.h"
#include "hotfix/HotFixHost.h"
#include "map/AStarRoadSeeker.h"
#include "net/GameWebSocket.h"
#include "resources/AssetBundleRes.h"
#include "resources/ResLoader.h"
#include "ui/CommonObjectPool.h"
#include "ui/DebugMessage.h"
#include "ui/WidgetDragHandler.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

using engine::mono::ToUtf8;

MonoString* Text(const std::string& s) {
    return mono_string_new_len(mono_domain_get(), s.data(), static_cast<unsigned>(s.size()));
}

MonoArray* Texts(const std::vector<std::string>& items) {
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
        mono_array_setref(array, i, Text(items[i]));
    return array;
}

template <class T> T* Find(int id) {
    return dynamic_cast<T*>(engine::Object::FindByInstanceId(id));
}

// ResLoader -------------------------------------------------------------------------

struct Loaders {
    std::map<int, std::unique_ptr<CoolFramework::ResLoader>> table;
    int next = 1;
    std::mutex queueMutex;
    std::vector<int> released; // by the collector's thread
};

Loaders& LoaderTable() {
    static Loaders t;
    return t;
}

void DrainReleased() {
    Loaders& t = LoaderTable();
    std::vector<int> ids;
    {
        std::lock_guard lock(t.queueMutex);
        ids.swap(t.released);
    }
    for (int id : ids) {
        auto it = t.table.find(id);
        if (it == t.table.end())
            continue;
        it->second->ReleaseAll();
        t.table.erase(it);
    }
}

CoolFramework::ResLoader* FindLoader(int handle) {
    DrainReleased();
    auto it = LoaderTable().table.find(handle);
    return it == LoaderTable().table.end() ? nullptr : it->second.get();
}

engine::AssetType KindNamed(const std::string& name) {
    static const std::unordered_map<std::string, engine::AssetType> kinds = {
        {"GameObject", engine::AssetType::Prefab},
        {"Sprite", engine::AssetType::Sprite},
        {"Texture2D", engine::AssetType::Texture2D},
        {"TextAsset", engine::AssetType::TextAsset},
        {"AudioClip", engine::AssetType::AudioClip},
        {"AnimationClip", engine::AssetType::AnimationClip},
        {"SkeletonDataAsset", engine::AssetType::SkeletonData},
    };
    auto it = kinds.find(name);
    return it == kinds.end() ? engine::AssetType::Any : it->second;
}

int Loader_Create() {
    DrainReleased();
    Loaders& t = LoaderTable();
    const int handle = t.next++;
    t.table[handle] = std::make_unique<CoolFramework::ResLoader>();
    return handle;
}

// The asset's wrapper, or the loader's failure as text (the managed side throws it).
MonoObject* Loader_Load(int handle, MonoString* kind, MonoString* name) {
    CoolFramework::ResLoader* loader = FindLoader(handle);
    if (!loader)
        return reinterpret_cast<MonoObject*>(Text("ResLoader: the loader has been released"));
    try {
        const std::string address = ToUtf8(name);
        const engine::AssetType type = KindNamed(ToUtf8(kind));
        // A built-in address is loaded as it is; a slash path is mapped to bundle and asset.
        if (address.starts_with("resources://"))
            return engine::mono::Wrap(loader->DoLoadSync(address, {}, type));
        return engine::mono::Wrap(loader->Load(address, type));
    } catch (const std::exception& e) {
        return reinterpret_cast<MonoObject*>(Text(e.what()));
    }
}

void Loader_ReleaseAll(int handle) {
    if (auto* loader = FindLoader(handle))
        loader->ReleaseAll();
}

void Loader_Release(int handle) {
    std::lock_guard lock(LoaderTable().queueMutex);
    LoaderTable().released.push_back(handle);
}

// AssetBundleRes.Manifest -----------------------------------------------------------

engine::AssetBundleManifest* Manifest() {
    try {
        return CoolFramework::AssetBundleRes::Manifest();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("AssetBundleRes.Manifest: {}", e.what()));
        return nullptr;
    }
}

MonoBoolean Bundles_HasManifest() {
    return Manifest() != nullptr;
}

MonoArray* Bundles_Query(int which, MonoString* bundle) {
    engine::AssetBundleManifest* manifest = Manifest();
    if (!manifest)
        return Texts({});
    const std::string name = bundle ? ToUtf8(bundle) : std::string();
    switch (which) {
    case 0:
        return Texts(manifest->GetAllAssetBundles());
    case 1:
        return Texts(manifest->GetDirectDependencies(name));
    default:
        return Texts(manifest->GetAllDependencies(name));
    }
}

// GameWebSocket ---------------------------------------------------------------------

// The root's game-server connection, or nullptr when there is none.
GameWebSocket* Socket() {
    HotFixFacade* root = HotFixHost::Root();
    return root ? root->GameSocket() : nullptr;
}

// 0 isConnect, 1 has a socket, 2 the connection exists.
MonoBoolean Socket_GetFlag(int which) {
    GameWebSocket* s = Socket();
    if (!s)
        return false;
    switch (which) {
    case 0:
        return s->isConnect;
    case 1:
        return s->ws != nullptr;
    default:
        return true;
    }
}

void Socket_SetFlag(int which, MonoBoolean value) {
    if (GameWebSocket* s = Socket(); s && which == 0)
        s->isConnect = value;
}

float Socket_GetNetCutTime() {
    GameWebSocket* s = Socket();
    return s ? s->netCutTime : GameWebSocket::kNetCutTime;
}

void Socket_SetNetCutTime(float value) {
    if (GameWebSocket* s = Socket())
        s->netCutTime = value;
}

int WebSocket_State() {
    GameWebSocket* s = Socket();
    return s && s->ws ? static_cast<int>(s->ws->State()) : 0;
}

void WebSocket_Close() {
    if (GameWebSocket* s = Socket(); s && s->ws)
        s->ws->Close();
}

// CommonObjectPool ------------------------------------------------------------------

// A failure of the pool's loads is logged here: nothing may unwind through the runtime.
template <class Fn> void Logged(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("CommonObjectPool.{}: {}", what, e.what()));
    }
}

void Pool_CreatePool(MonoString* key, int parent, float x, float y, float z, int num) {
    Logged("CreatePool",
           [&] { CommonObjectPool::CreatePool(ToUtf8(key), Find<engine::Transform>(parent), x, y, z, num); });
}

int Pool_Get(MonoString* key, int parent, float x, float y, float z, MonoBoolean active) {
    int id = 0;
    Logged("Get", [&] {
        engine::GameObject* go =
            CommonObjectPool::Get(ToUtf8(key), Find<engine::Transform>(parent), x, y, z, active);
        id = go ? go->GetInstanceID() : 0;
    });
    return id;
}

void Pool_Remove(MonoString* key, int obj) {
    Logged("Remove", [&] {
        if (auto* go = Find<engine::GameObject>(obj))
            CommonObjectPool::Remove(ToUtf8(key), go);
    });
}

// DebugMessage ----------------------------------------------------------------------

MonoObject* Console_Instance() {
    return engine::mono::Wrap(CoolFramework::DebugMessage::Instance());
}

void Console_Write(int id, MonoBoolean error, MonoString* tip) {
    auto* console = Find<CoolFramework::DebugMessage>(id);
    if (!console)
        return;
    if (error)
        console->Error(ToUtf8(tip));
    else
        console->Print(ToUtf8(tip));
}

void Console_OnClear(int id) {
    if (auto* console = Find<CoolFramework::DebugMessage>(id))
        console->OnClear(console->clearBtn.Get());
}

MonoString* Console_Text(int id) {
    auto* console = Find<CoolFramework::DebugMessage>(id);
    return Text(console ? console->Text() : std::string());
}

int Console_GetLogBtn(int id) {
    auto* console = Find<CoolFramework::DebugMessage>(id);
    engine::GameObject* btn = console ? console->logBtn.Get() : nullptr;
    return btn ? btn->GetInstanceID() : 0;
}

void Console_SetLogBtn(int id, int go) {
    if (auto* console = Find<CoolFramework::DebugMessage>(id))
        console->logBtn = Find<engine::GameObject>(go);
}

// WidgetDragHandler -----------------------------------------------------------------

// The item raises each step into the managed wrapper, which keeps the callbacks and data.
void RaiseDragStep(int id, int step, engine::Vector2 delta, engine::GameObject* surface) {
    engine::mono::Runtime::CallStatic("CoolFramework.WidgetDragHandler", "Raise",
                                      {id, step, delta.x, delta.y, engine::mono::Wrap(surface)});
}

void Drag_Hook(int id) {
    auto* item = Find<CoolFramework::WidgetDragHandler>(id);
    if (!item)
        return;
    item->OnDragDropStartHandler = [id](const std::any&) { RaiseDragStep(id, 0, {}, nullptr); };
    item->OnDragDropMoveHandler = [id](engine::Vector2 delta, const std::any&) {
        RaiseDragStep(id, 1, delta, nullptr);
    };
    item->OnDragDropReleaseHandler = [id](engine::GameObject* surface, const std::any&) {
        RaiseDragStep(id, 2, {}, surface);
    };
}

// AStarRoadSeeker -------------------------------------------------------------------

// keys[i] is the cell key of node i; cells holds (Cx, Cy, Pass) per node. The route comes
// back as node indices, start first.
MonoArray* Seeker_SeekPath(MonoArray* keys, MonoArray* cells, MonoBoolean isFly, int start, int target,
                           int maxStep, int* result) {
    const size_t n = mono_array_length(keys);
    auto table = std::make_shared<Map::RoadNodeTable>();
    std::vector<Map::RoadNode*> byIndex(n, nullptr);
    std::unordered_map<const Map::RoadNode*, int> indexOf;
    for (size_t i = 0; i < n; ++i) {
        Map::RoadNode node;
        node.Cx = mono_array_get(cells, int32_t, i * 3);
        node.Cy = mono_array_get(cells, int32_t, i * 3 + 1);
        node.Pass = mono_array_get(cells, int32_t, i * 3 + 2) != 0;
        auto [it, fresh] = table->emplace(ToUtf8(mono_array_get(keys, MonoString*, i)), node);
        if (!fresh)
            continue;
        byIndex[i] = &it->second;
        indexOf[&it->second] = static_cast<int>(i);
    }
    std::vector<Map::RoadNode*> route;
    *result = 0;
    if (start >= 0 && target >= 0 && static_cast<size_t>(start) < n && static_cast<size_t>(target) < n &&
        byIndex[start] && byIndex[target]) {
        Map::AStarRoadSeeker seeker(table);
        seeker.maxStep = maxStep;
        *result = static_cast<int>(seeker.SeekPath(isFly, byIndex[start], byIndex[target], route));
    }
    MonoArray* out = mono_array_new(mono_domain_get(), mono_get_int32_class(), route.size());
    for (size_t i = 0; i < route.size(); ++i)
        mono_array_set(out, int32_t, i, indexOf.at(route[i]));
    return out;
}

} // namespace

void ServiceBindings::Register() {
    static bool done = false;
    if (done)
        return;
    done = true;
    auto add = [](const char* name, auto fn) {
        engine::mono::Runtime::AddInternalCall(name, reinterpret_cast<const void*>(fn));
    };
    add("CoolFramework.ResLoader::Internal_Create", &Loader_Create);
    add("CoolFramework.ResLoader::Internal_Load", &Loader_Load);
    add("CoolFramework.ResLoader::Internal_ReleaseAll", &Loader_ReleaseAll);
    add("CoolFramework.ResLoader::Internal_Release", &Loader_Release);
    add("CoolFramework.AssetBundleRes::Internal_HasManifest", &Bundles_HasManifest);
    add("CoolFramework.AssetBundleManifest::Internal_Query", &Bundles_Query);
    add("CoolFramework.DebugMessage::Internal_Instance", &Console_Instance);
    add("CoolFramework.DebugMessage::Internal_Write", &Console_Write);
    add("CoolFramework.DebugMessage::Internal_OnClear", &Console_OnClear);
    add("CoolFramework.DebugMessage::Internal_Text", &Console_Text);
    add("CoolFramework.DebugMessage::Internal_GetLogBtn", &Console_GetLogBtn);
    add("CoolFramework.DebugMessage::Internal_SetLogBtn", &Console_SetLogBtn);
    add("GameWebSocket::Internal_GetFlag", &Socket_GetFlag);
    add("GameWebSocket::Internal_SetFlag", &Socket_SetFlag);
    add("GameWebSocket::Internal_GetNetCutTime", &Socket_GetNetCutTime);
    add("GameWebSocket::Internal_SetNetCutTime", &Socket_SetNetCutTime);
    add("WebSocket::Internal_State", &WebSocket_State);
    add("WebSocket::Internal_Close", &WebSocket_Close);
    add("CommonObjectPool::Internal_CreatePool", &Pool_CreatePool);
    add("CommonObjectPool::Internal_Get", &Pool_Get);
    add("CommonObjectPool::Internal_Remove", &Pool_Remove);
    add("Map.AStarRoadSeeker::Internal_SeekPath", &Seeker_SeekPath);
    add("CoolFramework.WidgetDragHandler::Internal_Hook", &Drag_Hook);
    // Hot-fix code finds the drag item by its class name.
    if (!engine::ComponentRegistry::IsRegistered("WidgetDragHandler"))
        engine::ComponentRegistry::Register<CoolFramework::WidgetDragHandler>("WidgetDragHandler");
}
