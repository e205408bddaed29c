/*
 * Turns compiler type names into readable ones with the C++ ABI's demangler, and cuts the
 * namespaces off a qualified name.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string DemangledName(const std::type_info& type) {
    return DemangledName(type.name());
}

std::string DemangledName(const char* mangled) {
    int status = 0;
    // The demangler returns a malloc'd buffer, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    // A name that can't be demangled comes back as it was given.
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string SimpleName(const std::string& qualified) {
    // Strip namespaces of the outermost name only: find the last "::" before any '<'.
    const size_t templ = qualified.find('<');
    // "A::Box<B::C>" gives the head "A::Box", so the result is "Box<B::C>".
    const std::string head = qualified.substr(0, templ);
    const size_t colon = head.rfind("::");
    if (colon == std::string::npos)
        return qualified;
    return qualified.substr(colon + 2);
}

} // namespace engine
