// ErrorText: the message of a failure and of the error nested in it, for logs and for
// code that reports a failure and then raises it again with the same cause. Failures
// that carry a cause (std::throw_with_nested, as engine::WebSocket's do) read as
//
//   const engine::ErrorText text = engine::ErrorText::Of(error);
//   Log::Error(text.message + " (" + text.inner + ")");
#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace engine {

struct ErrorText {
    std::string message;           // "unknown error" for an error that is no std::exception
    std::string inner;             // "" without a nested std::exception
    std::exception_ptr innerError; // the nested error itself, of any type; null without one

    static ErrorText Of(const std::exception_ptr& error);
};

// Why a file operation failed, in the editors' language ("不存在", "没有权限", ...), for
// messages whose other words are Chinese too; an uncommon code is named by its number.
std::string FileErrorReason(const std::error_code& code);
std::string FileErrorReason(int errnoValue);

} // namespace engine
