// Loaders created by hot-fix code live in a table by handle; managed code holds only the
// number, and a loader the collector drops is queued and released on the main thread.
#include "hotfix/ServiceBindings.h"

#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentAssets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/mono/Arrays.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/HandleTable.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Runtime.h"
#include "engine/mono/Strings.h"
#include "engine/net/WebSocket.h"
#include "hotfix/HostFailure.h"
#include "hotfix/HotFixHost.h"
#include "map/AStarRoadSeeker.h"
#include "net/GameWebSocket.h"
#include "resources/AssetBundleRes.h"
#include "resources/ResLoader.h"
#include "ui/CommonObjectPool.h"
#include "ui/DebugMessage.h"
#include "ui/WidgetDragHandler.h"

#include <fmt/format.h>

#include <memory>
#include <unordered_map>

namespace {

using engine::mono::ManagedArray;
using engine::mono::ManagedBool;
using engine::mono::ManagedObject;
using engine::mono::ManagedString;
using engine::mono::ToUtf8;

ManagedString* Text(const std::string& s) {
    return engine::mono::NewString(s);
}

ManagedArray* Texts(const std::vector<std::string>& items) {
    return engine::mono::NewStringArray(items);
}

// An object of another class gives nullptr from the dynamic_cast, so callers handle a wrong id and
// a wrong type in the same way.
template <class T> T* Find(int id) {
    return dynamic_cast<T*>(engine::Object::FindByInstanceId(id));
}

// ResLoader -------------------------------------------------------------------------

// A released loader gives back everything it loaded.
engine::mono::HandleTable<CoolFramework::ResLoader>& LoaderTable() {
    // Built on first use and shared by the loader calls below. The function passed in is the
    // table's release action, which gives the loader's assets back when its handle is dropped.
    static engine::mono::HandleTable<CoolFramework::ResLoader> t(
        [](CoolFramework::ResLoader& loader) { loader.ReleaseAll(); });
    return t;
}

CoolFramework::ResLoader* FindLoader(int handle) {
    return LoaderTable().Find(handle);
}

// Translates the managed asset type name into the engine's type. Two names differ between the
// sides: "GameObject" becomes Prefab and "SkeletonDataAsset" becomes SkeletonData. A name outside
// the table gives Any, so the load goes ahead without a type instead of failing.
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
    // The table holds the shared_ptr, so the loader lives until its handle is released, however
    // long managed code keeps the number.
    return LoaderTable().Add(std::make_shared<CoolFramework::ResLoader>());
}

// The asset's wrapper (null for a resource that does not exist); the loader's failure
// reaches the managed loader through HostFailure.
ManagedObject* Loader_Load(int handle, ManagedString* kind, ManagedString* name) {
    return HostFailure::Guard([&]() -> ManagedObject* {
        CoolFramework::ResLoader* loader = FindLoader(handle);
        // An unknown handle is an error here, because the caller expects an asset.
        // Loader_ReleaseAll ignores the same case, as nothing is left to give back.
        if (!loader)
            throw std::runtime_error("ResLoader: the loader has been released");
        const std::string address = ToUtf8(name);
        const engine::AssetType type = KindNamed(ToUtf8(kind));
        // A built-in address is loaded as it is; a slash path is mapped to bundle and asset.
        if (address.starts_with("resources://"))
            return engine::mono::Wrap(loader->DoLoadSync(address, {}, type));
        return engine::mono::Wrap(loader->Load(address, type));
    });
}

void Loader_ReleaseAll(int handle) {
    // The handle stays in the table, so a later Loader_Load with it still finds this loader.
    // Loader_Release is the call that drops the handle.
    if (auto* loader = FindLoader(handle))
        loader->ReleaseAll();
}

// From the managed loader's finalizer, on the collector's thread.
void Loader_Release(int handle) {
    LoaderTable().ReleaseLater(handle);
}

// AssetBundleRes.Manifest -----------------------------------------------------------

engine::AssetBundleManifest* Manifest() {
    // A failure to get the manifest is logged and becomes nullptr. Bundles_HasManifest then
    // answers false and Bundles_Query an empty list, just as when there is no manifest.
    try {
        return CoolFramework::AssetBundleRes::Manifest();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("AssetBundleRes.Manifest: {}", e.what()));
        return nullptr;
    }
}

ManagedBool Bundles_HasManifest() {
    return Manifest() != nullptr;
}

// The number picks the query: 0 lists the bundles, 1 gives the direct dependencies of bundle, and
// other values give its full dependencies. Without a manifest the result is an empty array, not
// null, so managed code can loop over it unchecked.
ManagedArray* Bundles_Query(int which, ManagedString* bundle) {
    engine::AssetBundleManifest* manifest = Manifest();
    if (!manifest)
        return Texts({});
    // Query 0 takes no bundle name, so a null string is accepted and becomes an empty one.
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
ManagedBool Socket_GetFlag(int which) {
    GameWebSocket* s = Socket();
    // The connection is looked up again on each call and not kept, since the root may have changed
    // in between. Without one, flag 2 is false here; with one, it reaches default and is true.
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

void Socket_SetFlag(int which, ManagedBool value) {
    // Flag 0 is the one that can be written. The other two are derived from whether the pointers
    // exist, so a write to them is ignored.
    if (GameWebSocket* s = Socket(); s && which == 0)
        s->isConnect = value;
}

float Socket_GetNetCutTime() {
    GameWebSocket* s = Socket();
    // With no connection the reader gets the class default. Socket_SetNetCutTime drops its value
    // in that case, so a value set before the connection exists does not show up here later.
    return s ? s->netCutTime : GameWebSocket::kNetCutTime;
}

void Socket_SetNetCutTime(float value) {
    if (GameWebSocket* s = Socket())
        s->netCutTime = value;
}

int WebSocket_State() {
    GameWebSocket* s = Socket();
    // Gives the state's enum number, or 0 when either the connection or its socket does not exist.
    // Managed code must use the same numbering.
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

void Pool_CreatePool(ManagedString* key, int parent, float x, float y, float z, int num) {
    // A parent id that is not a Transform is passed on as nullptr. The lookup and the string
    // conversion run inside Logged, so their failures are caught too.
    Logged("CreatePool",
           [&] { CommonObjectPool::CreatePool(ToUtf8(key), Find<engine::Transform>(parent), x, y, z, num); });
}

int Pool_Get(ManagedString* key, int parent, float x, float y, float z, ManagedBool active) {
    // Stays 0 when the pool gives no object or the load throws, so the managed side sees 0 for
    // both.
    int id = 0;
    Logged("Get", [&] {
        engine::GameObject* go =
            CommonObjectPool::Get(ToUtf8(key), Find<engine::Transform>(parent), x, y, z, active);
        id = go ? go->GetInstanceID() : 0;
    });
    return id;
}

void Pool_Remove(ManagedString* key, int obj) {
    Logged("Remove", [&] {
        // An object that no longer exists, or is not a GameObject, is skipped before the pool is
        // touched.
        if (auto* go = Find<engine::GameObject>(obj))
            CommonObjectPool::Remove(ToUtf8(key), go);
    });
}

// DebugMessage ----------------------------------------------------------------------

ManagedObject* Console_Instance() {
    return engine::mono::Wrap(CoolFramework::DebugMessage::Instance());
}

void Console_Write(int id, ManagedBool error, ManagedString* tip) {
    auto* console = Find<CoolFramework::DebugMessage>(id);
    if (!console)
        return;
    if (error)
        console->Error(ToUtf8(tip));
    else
        console->Print(ToUtf8(tip));
}

void Console_OnClear(int id) {
    // OnClear expects the object that was clicked, so the console's own clear button is passed, as
    // a real click would do.
    if (auto* console = Find<CoolFramework::DebugMessage>(id))
        console->OnClear(console->clearBtn.Get());
}

ManagedString* Console_Text(int id) {
    auto* console = Find<CoolFramework::DebugMessage>(id);
    return Text(console ? console->Text() : std::string());
}

int Console_GetLogBtn(int id) {
    auto* console = Find<CoolFramework::DebugMessage>(id);
    // An unknown console and a console without a button both end in 0.
    engine::GameObject* btn = console ? console->logBtn.Get() : nullptr;
    return btn ? btn->GetInstanceID() : 0;
}

void Console_SetLogBtn(int id, int go) {
    // An id that is not a GameObject assigns nullptr, so passing such an id is also how the button
    // is cleared.
    if (auto* console = Find<CoolFramework::DebugMessage>(id))
        console->logBtn = Find<engine::GameObject>(go);
}

// WidgetDragHandler -----------------------------------------------------------------

// The item raises each step into the managed wrapper, which keeps the callbacks and data.
void RaiseDragStep(int id, int step, engine::Vector2 delta, engine::GameObject* surface) {
    // The managed method tells the steps apart by number: 0 start, 1 move, 2 release. The delta
    // has meaning in step 1 and the surface in step 2; the others pass zero and null to keep a
    // single signature.
    engine::mono::Runtime::CallStatic("CoolFramework.WidgetDragHandler", "Raise",
                                      {id, step, delta.x, delta.y, engine::mono::Wrap(surface)});
}

void Drag_Hook(int id) {
    auto* item = Find<CoolFramework::WidgetDragHandler>(id);
    if (!item)
        return;
    // The lambdas capture the id and not the item pointer, and Raise uses that id to find the
    // wrapper. The std::any argument is ignored because the data lives in the wrapper. Hooking the
    // same item again replaces the three handlers, so a step is not raised twice.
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
ManagedArray* Seeker_SeekPath(ManagedArray* keys, ManagedArray* cells, ManagedBool isFly, int start,
                              int target, int maxStep, int* result) {
    // The node count comes from keys alone, so cells must hold at least three times as many
    // numbers. Node 2, for example, reads cells 6, 7 and 8.
    const size_t n = engine::mono::ArrayLength(keys);
    auto table = std::make_shared<Map::RoadNodeTable>();
    // byIndex turns the caller's indices into nodes, and indexOf turns the found nodes back into
    // indices. Both keep pointers into table, so the table's type must not move its elements when
    // more are inserted.
    std::vector<Map::RoadNode*> byIndex(n, nullptr);
    std::unordered_map<const Map::RoadNode*, int> indexOf;
    for (size_t i = 0; i < n; ++i) {
        Map::RoadNode node;
        node.Cx = engine::mono::Int32At(cells, i * 3);
        node.Cy = engine::mono::Int32At(cells, i * 3 + 1);
        node.Pass = engine::mono::Int32At(cells, i * 3 + 2) != 0;
        auto [it, fresh] = table->emplace(ToUtf8(engine::mono::StringAt(keys, i)), node);
        // With a repeated key the first node stays in the table and the later index keeps a null
        // entry in byIndex. With keys "a", "b", "a", index 2 is null and cannot serve as start or
        // target.
        if (!fresh)
            continue;
        byIndex[i] = &it->second;
        indexOf[&it->second] = static_cast<int>(i);
    }
    std::vector<Map::RoadNode*> route;
    *result = 0;
    // The sign is tested before the cast, and the range before byIndex is read. An index that is
    // out of range or belongs to a repeated key skips the search: the route comes back empty and
    // the result is 0.
    if (start >= 0 && target >= 0 && static_cast<size_t>(start) < n && static_cast<size_t>(target) < n &&
        byIndex[start] && byIndex[target]) {
        Map::AStarRoadSeeker seeker(table);
        seeker.maxStep = maxStep;
        *result = static_cast<int>(seeker.SeekPath(isFly, byIndex[start], byIndex[target], route));
    }
    // The route holds pointers to this table's nodes, and indexOf maps each back to the caller's
    // index. A path over nodes 4, 7 and 9 returns {4, 7, 9}; an empty route gives an empty array.
    std::vector<int32_t> indices;
    indices.reserve(route.size());
    for (const Map::RoadNode* node : route)
        indices.push_back(indexOf.at(node));
    return engine::mono::NewInt32Array(indices);
}

} // namespace

void ServiceBindings::Register() {
    // The names must match the managed declarations exactly. The drag item's class name is
    // registered after the calls and only if it is not yet known, so an earlier registration stays
    // in force.
    engine::mono::RegisterInternalCalls({
        {"CoolFramework.ResLoader::Internal_Create", &Loader_Create},
        {"CoolFramework.ResLoader::Internal_Load", &Loader_Load},
        {"CoolFramework.ResLoader::Internal_ReleaseAll", &Loader_ReleaseAll},
        {"CoolFramework.ResLoader::Internal_Release", &Loader_Release},
        {"CoolFramework.AssetBundleRes::Internal_HasManifest", &Bundles_HasManifest},
        {"CoolFramework.AssetBundleManifest::Internal_Query", &Bundles_Query},
        {"CoolFramework.DebugMessage::Internal_Instance", &Console_Instance},
        {"CoolFramework.DebugMessage::Internal_Write", &Console_Write},
        {"CoolFramework.DebugMessage::Internal_OnClear", &Console_OnClear},
        {"CoolFramework.DebugMessage::Internal_Text", &Console_Text},
        {"CoolFramework.DebugMessage::Internal_GetLogBtn", &Console_GetLogBtn},
        {"CoolFramework.DebugMessage::Internal_SetLogBtn", &Console_SetLogBtn},
        {"GameWebSocket::Internal_GetFlag", &Socket_GetFlag},
        {"GameWebSocket::Internal_SetFlag", &Socket_SetFlag},
        {"GameWebSocket::Internal_GetNetCutTime", &Socket_GetNetCutTime},
        {"GameWebSocket::Internal_SetNetCutTime", &Socket_SetNetCutTime},
        {"WebSocket::Internal_State", &WebSocket_State},
        {"WebSocket::Internal_Close", &WebSocket_Close},
        {"CommonObjectPool::Internal_CreatePool", &Pool_CreatePool},
        {"CommonObjectPool::Internal_Get", &Pool_Get},
        {"CommonObjectPool::Internal_Remove", &Pool_Remove},
        {"Map.AStarRoadSeeker::Internal_SeekPath", &Seeker_SeekPath},
        {"CoolFramework.WidgetDragHandler::Internal_Hook", &Drag_Hook},
    });
    // Hot-fix code finds the drag item by its class name.
    if (!engine::ComponentRegistry::IsRegistered("WidgetDragHandler"))
        engine::ComponentRegistry::Register<CoolFramework::WidgetDragHandler>("WidgetDragHandler");
}
