// AccountBridge: what the root component's account callbacks share — console lines on
// the on-screen debug console, calls into hot-fix code by name, and the named failure of
// a bad login report.
//
//   AccountBridge::Console("onLog:" + text);
//   AccountBridge::CallHotFix("PlumeSDKLogin");
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace CoolFramework {

// A login report that is not a JSON object, or whose known member is not a string; the
// message names the member or the parse error.
class LoginReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AccountBridge {
public:
    static constexpr const char* kHotFixEntryType = "HotFix_Kestrel.HotFix_Main";
    static constexpr const char* kCancelText = "取消登录";

    // One line on the debug console when it exists.
    static void Console(const std::string& line);
    // A static method of kHotFixEntryType by name; a missing one does nothing.
    static void CallHotFix(const std::string& method);

    // Replaceable for tests: sees every console line (when the console exists); takes the
    // hot-fix calls instead of the IL runtime.
    static inline std::function<void(const std::string& line)> consoleTap;
    static inline std::function<void(const std::string& method)> callHotFix;
};

} // namespace CoolFramework
