// DelegateManager: the callback signatures hot-fix code may hand to host code, and the
// typed wrappers the host calls them through.
//
// A signature reads like "void(Kestrel.GameObject,System.Boolean)" or
// "System.Int32(System.Object,System.Object)". A hot-fix delegate whose signature is
// not registered cannot be handed over; one of another signature than the wrapper
// expects is an invalid cast.
#pragma once

#include "engine/mono/Domain.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class InvalidCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DelegateManager {
public:
    static void RegisterMethodDelegate(const std::string& signature);
    static void RegisterFunctionDelegate(const std::string& signature);
    static bool IsRegistered(const std::string& signature);
    static void Clear();

    // The signature of a managed delegate object ("" when it is not a delegate).
    static std::string SignatureOf(engine::mono::ManagedObject* delegate);
    // Checks that delegate has exactly `expected` and that the signature is registered;
    // throws InvalidCastError otherwise.
    static void Expect(engine::mono::ManagedObject* delegate, const std::string& expected);

private:
    static std::set<std::string>& Signatures();
};

// A managed delegate kept alive for host code; Invoke logs managed exceptions and
// reports them through `failed`.
class ManagedDelegate {
public:
    ManagedDelegate(engine::mono::ManagedObject* delegate, std::shared_ptr<engine::mono::DomainState> state);
    engine::mono::ManagedObject* Invoke(void** args, bool* failed = nullptr) const;
    bool Alive() const { return static_cast<bool>(m_handle); }

private:
    engine::mono::GcHandle m_handle;
    engine::mono::ManagedMethod* m_invoke = nullptr;
};
