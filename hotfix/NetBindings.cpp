// Requests live in a table by handle: managed code holds only the number. Releases
// requested by the collector's thread are queued and carried out on the main thread.
#include "hotfix/NetBindings.h"

#include "engine/core/Log.h"
#include "engine/mono/Domain.h"
#include "engine/mono/Runtime.h"
#include "engine/net/WebRequest.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Table {
    std::map<int, std::shared_ptr<engine::WebRequest>> requests;
    int next = 1;
    std::mutex queueMutex;
    std::vector<int> released; // by the collector's thread
};

Table& Requests() {
    static Table t;
    return t;
}

void DrainReleased() {
    Table& t = Requests();
    std::vector<int> ids;
    {
        std::lock_guard lock(t.queueMutex);
        ids.swap(t.released);
    }
    for (int id : ids)
        t.requests.erase(id);
}

engine::WebRequest* Find(int handle) {
    DrainReleased();
    auto it = Requests().requests.find(handle);
    return it == Requests().requests.end() ? nullptr : it->second.get();
}

int Request_Create(int method, MonoString* url, MonoString* body, MonoString* contentType) {
    DrainReleased();
    Table& t = Requests();
    const std::string u = engine::mono::ToUtf8(url);
    auto request = method == 1 ? engine::WebRequest::Post(u, engine::mono::ToUtf8(body),
                                                          engine::mono::ToUtf8(contentType))
                               : engine::WebRequest::Get(u);
    const int handle = t.next++;
    t.requests[handle] = std::move(request);
    return handle;
}

void Request_SetHeader(int handle, MonoString* name, MonoString* value) {
    if (auto* r = Find(handle))
        r->SetRequestHeader(engine::mono::ToUtf8(name), engine::mono::ToUtf8(value));
}

void Request_Send(int handle) {
    try {
        if (auto* r = Find(handle); r && !r->IsSent())
            r->Send();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("WebRequest.Send: {}", e.what()));
    }
}

MonoBoolean Request_IsDone(int handle) {
    auto* r = Find(handle);
    return !r || r->IsDone();
}

MonoString* Request_Error(int handle) {
    auto* r = Find(handle);
    if (!r || !r->IsDone() || r->Result() == engine::WebRequestResult::Success)
        return nullptr;
    const std::string& e = r->Error();
    return mono_string_new_len(mono_domain_get(), e.data(), static_cast<unsigned>(e.size()));
}

int64_t Request_ResponseCode(int handle) {
    auto* r = Find(handle);
    return r ? r->ResponseCode() : 0;
}

MonoArray* Request_Data(int handle) {
    auto* r = Find(handle);
    if (!r || !r->IsDone())
        return nullptr;
    const std::vector<uint8_t>& d = r->Data();
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), d.size());
    if (!d.empty())
        std::memcpy(mono_array_addr_with_size(array, 1, 0), d.data(), d.size());
    return array;
}

void Request_Release(int handle, MonoBoolean fromCollector) {
    if (fromCollector) {
        std::lock_guard lock(Requests().queueMutex);
        Requests().released.push_back(handle);
        return;
    }
    Requests().requests.erase(handle);
}

} // namespace

void RegisterNetBindings() {
    static bool done = false;
    if (done)
        return;
    done = true;
    using engine::mono::Runtime;
    auto add = [](const char* name, const void* fn) { Runtime::AddInternalCall(name, fn); };
    add("Kestrel.WebRequest::Internal_Create", reinterpret_cast<const void*>(&Request_Create));
    add("Kestrel.WebRequest::Internal_SetHeader", reinterpret_cast<const void*>(&Request_SetHeader));
    add("Kestrel.WebRequest::Internal_Send", reinterpret_cast<const void*>(&Request_Send));
    add("Kestrel.WebRequest::Internal_IsDone", reinterpret_cast<const void*>(&Request_IsDone));
    add("Kestrel.WebRequest::Internal_Error", reinterpret_cast<const void*>(&Request_Error));
    add("Kestrel.WebRequest::Internal_ResponseCode", reinterpret_cast<const void*>(&Request_ResponseCode));
    add("Kestrel.WebRequest::Internal_Data", reinterpret_cast<const void*>(&Request_Data));
    add("Kestrel.WebRequest::Internal_Release", reinterpret_cast<const void*>(&Request_Release));
}
