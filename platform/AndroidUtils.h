// AndroidUtils: the host's requests to the publishers' account SDKs on the Java side, and
// the channel id the hosting environment leaves in a file. Each request makes a Java
// object of the player-activity class and calls one parameterless method on it; the
// answers come back later as callbacks to Main (see Main's Account section).
//
//   AndroidUtils::LoginPlumeSDK();                 // -> Main::onPlumeSdkLoginSuccess(...)
//   DataManager::cId = AndroidUtils::GetCid();     // throws CidFileNotFound without the file
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace CoolFramework {

// The channel-id file does not exist; the message names it.
class CidFileNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AndroidUtils {
public:
    // The channel-id file. Setting: $KESTREL_CID_FILE when set, else this path.
    static inline std::string cidFilePath = "/sdcard/hmcp-apkinfos/com.kestrel.plume-cid";
    // Where the file is read from: the setting above, or the environment's override.
    static std::string CidFilePath();

    // The platform prefix of log and console lines.
    static std::string PlatformPrefix();

    static void LoginPlumeSDK();
    static void LoginOutPlumeSDK();
    static void LogigWRENSDK();
    static void LogoutWRENSDK();

    // The text of the channel-id file before its first ",".
    static std::string GetCid();

    // One engine log line: the platform prefix and msg.
    static void ShowLog(const std::string& msg);

    // Masks a secret for log and console lines: nothing of it is shown but its last
    // four characters, and those only when it is long enough that they give little away.
    static std::string MaskSecret(const std::string& secret);
    // A JSON text (valid or not) with the string value of every "token" member masked;
    // an unterminated value is masked to the end of the text.
    static std::string MaskTokenInJson(const std::string& text);

private:
    static void CallPlayerActivity(const char* method);
};

} // namespace CoolFramework
