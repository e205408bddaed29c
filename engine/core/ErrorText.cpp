/*
 * Turns failures into text: an exception is unpacked into its message and its nested cause, and a
 * file error code is matched to a Chinese phrase.
 */
#include "engine/core/ErrorText.h"

#include <fmt/format.h>

namespace engine {

// Rethrows the error to learn its type, so error must hold an exception.
ErrorText ErrorText::Of(const std::exception_ptr& error) {
    ErrorText out;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        out.message = e.what();
        try {
            // Does nothing when e carries no cause, which leaves inner empty and innerError null.
            std::rethrow_if_nested(e);
        } catch (const std::exception& inner) {
            out.inner = inner.what();
            out.innerError = std::current_exception();
        } catch (...) {
            out.innerError = std::current_exception();
        }
    } catch (...) {
        out.message = "unknown error";
    }
    return out;
}

std::string FileErrorReason(const std::error_code& code) {
    // Maps platform codes to portable conditions, so system and errno codes can meet the same
    // comparisons below.
    const std::error_condition c = code.default_error_condition();
    if (c == std::errc::no_such_file_or_directory)
        return "不存在";
    if (c == std::errc::permission_denied || c == std::errc::operation_not_permitted)
        return "没有权限";
    if (c == std::errc::is_a_directory)
        return "是一个文件夹";
    if (c == std::errc::not_a_directory)
        return "路径中有一段不是文件夹";
    if (c == std::errc::no_space_on_device)
        return "磁盘已满";
    if (c == std::errc::read_only_file_system)
        return "在只读的文件系统上";
    if (c == std::errc::file_exists)
        return "已存在";
    if (c == std::errc::filename_too_long)
        return "路径太长";
    if (c == std::errc::too_many_files_open || c == std::errc::too_many_files_open_in_system)
        return "打开的文件太多";
    if (c == std::errc::io_error)
        return "读写出错";
    // Prints the original code, not the mapped condition.
    return fmt::format("系统错误 {}", code.value());
}

std::string FileErrorReason(int errnoValue) {
    return FileErrorReason(std::error_code(errnoValue, std::generic_category()));
}

} // namespace engine
