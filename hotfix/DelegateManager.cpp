#include "hotfix/DelegateManager.h"

#include <fmt/format.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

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

std::string DelegateManager::SignatureOf(MonoObject* delegate) {
    if (!delegate)
        return "";
    MonoClass* k = mono_object_get_class(delegate);
    if (!mono_class_is_delegate(k))
        return "";
    MonoMethod* invoke = mono_get_delegate_invoke(k);
    MonoMethodSignature* sig = mono_method_signature(invoke);
    auto name = [](MonoType* t) {
        char* raw = mono_type_get_name(t);
        std::string s = raw ? raw : "";
        mono_free(raw);
        return s == "System.Void" ? std::string("void") : s;
    };
    std::string out = name(mono_signature_get_return_type(sig)) + "(";
    void* iter = nullptr;
    bool first = true;
    while (MonoType* p = mono_signature_get_params(sig, &iter)) {
        if (!first)
            out += ",";
        first = false;
        out += name(p);
    }
    return out + ")";
}

void DelegateManager::Expect(MonoObject* delegate, const std::string& expected) {
    const std::string actual = SignatureOf(delegate);
    if (actual != expected)
        throw InvalidCastError(fmt::format("Specified cast is not valid: a {} callback where {} is expected",
                                           actual.empty() ? "non-delegate" : actual, expected));
    if (!IsRegistered(expected))
        throw InvalidCastError(fmt::format("callback signature {} is not registered", expected));
}

ManagedDelegate::ManagedDelegate(MonoObject* delegate, std::shared_ptr<engine::mono::DomainState> state)
    : m_handle(delegate, std::move(state)),
      m_invoke(delegate ? mono_get_delegate_invoke(mono_object_get_class(delegate)) : nullptr) {}

MonoObject* ManagedDelegate::Invoke(void** args, bool* failed) const {
    MonoObject* target = m_handle.Get();
    if (failed)
        *failed = false;
    if (!target) {
        if (failed)
            *failed = true;
        return nullptr;
    }
    return engine::mono::Method(m_invoke, m_handle.State()).InvokeRaw(target, args, failed);
}
