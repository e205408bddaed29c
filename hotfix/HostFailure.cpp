/*
 * Holds at most one pending failure per thread, between a native call and the managed question
 * that follows it. Guard clears the slot, runs the body and stores a caught exception with its
 * kind; Take moves it out again. The take must come before the next guarded call on that thread,
 * because that call clears the slot first.
 */
#include "hotfix/HostFailure.h"

#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "hotfix/DelegateManager.h"
#include "resources/ResLoader.h"

namespace {

struct Pending {
    HostFailure::Kind kind = HostFailure::None;
    std::string message;
};

// Host calls run on the main thread only; a worker thread has a slot of its own.
Pending& Slot() {
    thread_local Pending pending;
    return pending;
}

// Kestrel.HostFailure.Internal_Take: the pending kind, and its message through `message`.
int HostFailure_Take(engine::mono::ManagedString** message) {
    std::string text;
    const HostFailure::Kind kind = HostFailure::Take(text);
    *message = kind == HostFailure::None ? nullptr : engine::mono::NewString(text);
    return kind;
}

} // namespace

void HostFailure::Set(Kind kind, std::string message) {
    Slot() = {kind, std::move(message)};
}

void HostFailure::Clear() {
    Slot() = {};
}

HostFailure::Kind HostFailure::Take(std::string& message) {
    Pending taken = std::move(Slot());
    // Moving from the slot leaves its kind in place, so it is reset explicitly; a second Take
    // returns None.
    Slot() = {};
    message = std::move(taken.message);
    return taken.kind;
}

void HostFailure::Set(std::exception_ptr error) {
    try {
        // Rethrown to sort it by type. The first matching handler wins, so the named types stand
        // before std::exception.
        std::rethrow_exception(error);
    } catch (const CoolFramework::ResLoadException& e) {
        Set(ResLoad, e.what());
    } catch (const InvalidCastError& e) {
        Set(InvalidCast, e.what());
    } catch (const std::exception& e) {
        Set(Other, e.what());
    } catch (...) {
        Set(Other, "unknown host failure");
    }
}

void HostFailure::RegisterBindings() {
    engine::mono::RegisterInternalCalls({
        {"Kestrel.HostFailure::Internal_Take", &HostFailure_Take},
    });
}
