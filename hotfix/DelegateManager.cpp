/*
 * Keeps the set of callback signatures that may cross to host code and calls managed delegates on
 * the host's behalf. Signatures are plain text, so registering, describing and checking a delegate
 * must all produce the same spelling. Registration has to come before the first hand-over, because
 * Expect refuses an unregistered signature even when the delegate matches.
 */
#include "hotfix/DelegateManager.h"

#include "engine/mono/Classes.h"
#include "engine/mono/Methods.h"

#include <fmt/format.h>

using engine::mono::ManagedObject;

std::set<std::string>& DelegateManager::Signatures() {
    static std::set<std::string> s;
    return s;
}

void DelegateManager::RegisterMethodDelegate(const std::string& signature) {
    Signatures().insert(signature);
}
void DelegateManager::RegisterFunctionDelegate(const std::string& signature) {
    Signatures().insert(signature);
}
bool DelegateManager::IsRegistered(const std::string& signature) {
    return Signatures().count(signature) != 0;
}
void DelegateManager::Clear() {
    Signatures().clear();
}

// Built from the delegate's Invoke method: System.Void with parameters Kestrel.GameObject and
// System.Boolean gives "void(Kestrel.GameObject,System.Boolean)", and no parameters give "()".
std::string DelegateManager::SignatureOf(ManagedObject* delegate) {
    engine::mono::ManagedClass* k = engine::mono::ClassOf(delegate);
    if (!engine::mono::IsDelegateClass(k))
        return "";
    const engine::mono::SignatureTypes types =
        engine::mono::DescribeSignature(engine::mono::DelegateInvokeMethod(k));
    auto name = [](const std::string& s) { return s == "System.Void" ? std::string("void") : s; };
    std::string out = name(types.returnType) + "(";
    for (size_t i = 0; i < types.parameters.size(); ++i)
        out += (i ? "," : "") + name(types.parameters[i]);
    return out + ")";
}

void DelegateManager::Expect(ManagedObject* delegate, const std::string& expected) {
    const std::string actual = SignatureOf(delegate);
    if (actual != expected)
        throw InvalidCastError(fmt::format("Specified cast is not valid: a {} callback where {} is expected",
                                           actual.empty() ? "non-delegate" : actual, expected));
    // Reached only when the types agree, so this error means a missing registration and not a
    // wrong callback.
    if (!IsRegistered(expected))
        throw InvalidCastError(fmt::format("callback signature {} is not registered", expected));
}

ManagedDelegate::ManagedDelegate(ManagedObject* delegate, std::shared_ptr<engine::mono::DomainState> state)
    : m_handle(delegate, std::move(state)),
      m_invoke(engine::mono::DelegateInvokeMethod(engine::mono::ClassOf(delegate))) {}

ManagedObject* ManagedDelegate::Invoke(void** args, bool* failed) const {
    ManagedObject* target = m_handle.Get();
    if (failed)
        *failed = false;
    // The target can be gone by the time the host calls; that counts as a failure, and nothing is
    // run.
    if (!target) {
        if (failed)
            *failed = true;
        return nullptr;
    }
    return engine::mono::Method(m_invoke, m_handle.State()).InvokeRaw(target, args, failed);
}
