// Requests live in a table by handle: managed code holds only the number. Releases
// requested by the collector's thread are queued and carried out on the main thread.
#include "hotfix/NetBindings.h"

#include "engine/core/Log.h"
#include "engine/mono/Arrays.h"
#include "engine/mono/HandleTable.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "engine/net/WebRequest.h"

#include <fmt/format.h>

namespace {

using engine::mono::ManagedArray;
using engine::mono::ManagedBool;
using engine::mono::ManagedString;

// All the functions below share this one table. It is created on first use.
engine::mono::HandleTable<engine::WebRequest>& Requests() {
    static engine::mono::HandleTable<engine::WebRequest> t;
    return t;
}

engine::WebRequest* Find(int handle) {
    return Requests().Find(handle);
}

// Method 1 makes a POST; any other number makes a GET, for which body and content type are
// ignored. Nothing is sent yet, so headers can still be added before Request_Send.
int Request_Create(int method, ManagedString* url, ManagedString* body, ManagedString* contentType) {
    const std::string u = engine::mono::ToUtf8(url);
    auto request = method == 1 ? engine::WebRequest::Post(u, engine::mono::ToUtf8(body),
                                                          engine::mono::ToUtf8(contentType))
                               : engine::WebRequest::Get(u);
    // The table takes over the request. It stays there until managed code releases the handle.
    return Requests().Add(std::move(request));
}

void Request_SetHeader(int handle, ManagedString* name, ManagedString* value) {
    if (auto* r = Find(handle))
        r->SetRequestHeader(engine::mono::ToUtf8(name), engine::mono::ToUtf8(value));
}

void Request_Send(int handle) {
    try {
        // A request is sent at most once: a second call finds IsSent true and does nothing. An
        // unknown handle is ignored as well.
        if (auto* r = Find(handle); r && !r->IsSent())
            r->Send();
    } catch (const std::exception& e) {
        engine::Log::Error(fmt::format("WebRequest.Send: {}", e.what()));
    }
}

ManagedBool Request_IsDone(int handle) {
    auto* r = Find(handle);
    // An unknown or released handle counts as done, so managed code that polls for completion does
    // not wait forever.
    return !r || r->IsDone();
}

ManagedString* Request_Error(int handle) {
    auto* r = Find(handle);
    // Null has three meanings: unknown handle, still running, or success. Managed code has to
    // check IsDone before it takes null as success.
    if (!r || !r->IsDone() || r->Result() == engine::WebRequestResult::Success)
        return nullptr;
    return engine::mono::NewString(r->Error());
}

int64_t Request_ResponseCode(int handle) {
    auto* r = Find(handle);
    // 0 stands for an unknown handle.
    return r ? r->ResponseCode() : 0;
}

ManagedArray* Request_Data(int handle) {
    auto* r = Find(handle);
    // The body is withheld until the request is done, so no partial data gets out. The result is
    // not checked, so a failed request also returns whatever data it holds.
    if (!r || !r->IsDone())
        return nullptr;
    return engine::mono::NewByteArray(r->Data());
}

void Request_Release(int handle, ManagedBool fromCollector) {
    // The flag tells which thread is calling. On the collector's thread the handle is only queued,
    // because destroying the request there could collide with its use on the main thread; an
    // explicit release takes effect at once.
    if (fromCollector) {
        Requests().ReleaseLater(handle);
        return;
    }
    Requests().Release(handle);
}

} // namespace

void RegisterNetBindings() {
    engine::mono::RegisterInternalCalls({
        {"Kestrel.WebRequest::Internal_Create", &Request_Create},
        {"Kestrel.WebRequest::Internal_SetHeader", &Request_SetHeader},
        {"Kestrel.WebRequest::Internal_Send", &Request_Send},
        {"Kestrel.WebRequest::Internal_IsDone", &Request_IsDone},
        {"Kestrel.WebRequest::Internal_Error", &Request_Error},
        {"Kestrel.WebRequest::Internal_ResponseCode", &Request_ResponseCode},
        {"Kestrel.WebRequest::Internal_Data", &Request_Data},
        {"Kestrel.WebRequest::Internal_Release", &Request_Release},
    });
}
