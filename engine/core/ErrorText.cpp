/*
 * Turns a captured exception into text by rethrowing it and sorting it by type, then looks one
 * level into its nested cause.
 */
#include "engine/core/ErrorText.h"

namespace engine {

ErrorText ErrorText::Of(const std::exception_ptr& error) {
    ErrorText out;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        out.message = e.what();
        try {
            std::rethrow_if_nested(e);
        } catch (const std::exception& inner) {
            out.inner = inner.what();
            // Deeper causes stay reachable through this pointer but add no text.
            out.innerError = std::current_exception();
        } catch (...) {
            out.innerError = std::current_exception();
        }
    } catch (...) {
        out.message = "unknown error";
    }
    return out;
}

} // namespace engine
