// JavaBridge: the host's side of the bridge to the Java half of the Android application.
// The host makes Java objects by class name (no-argument constructor) and calls their
// parameterless methods by name; the Java side answers by sending a text to a method of
// a scene object, by object name and method name (SendToObject), which the engine
// delivers on the main thread between frames.
//
//   auto activity = JavaBridge::Current().NewObject(JavaBridge::kPlayerActivityClass);
//   if (activity) activity->Call("sendLoginMessage");
//
// On desktop builds DesktopAccountSdk stands in for the Java side.
#pragma once

#include <memory>
#include <string>

namespace CoolFramework {

// A Java object made through the bridge.
class JavaObject {
public:
    virtual ~JavaObject() = default;
    // Calls a parameterless instance method that returns nothing. False (logged) when the
    // class has no such method.
    virtual bool Call(const std::string& method) = 0;
};

class JavaBridge {
public:
    // The engine's Android player activity, which carries the account SDK requests.
    static constexpr const char* kPlayerActivityClass = "com.kestrel.plume.PlayerActivity";

    virtual ~JavaBridge() = default;
    // nullptr (logged) when the class does not exist.
    virtual std::unique_ptr<JavaObject> NewObject(const std::string& className) = 0;

    // The installed bridge; the desktop account SDK stand-in when nothing else was installed.
    static JavaBridge& Current();
    // Replaces it (nullptr: back to the desktop stand-in).
    static void Install(std::shared_ptr<JavaBridge> bridge);

    // Delivers a Java message to the methods registered under `method` on the first
    // active scene object named `objectName`. A missing object or method is logged and
    // dropped; a handler's failure is logged with the method's name and does not reach
    // the caller. Returns how many handlers ran.
    static int SendToObject(const std::string& objectName, const std::string& method,
                            const std::string& text);
};

} // namespace CoolFramework
