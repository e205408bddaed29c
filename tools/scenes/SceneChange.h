// SceneChange: a scene of the tools asks the program to show another scene by name
// ("TxtMain", "SetXML", …); the program takes the request between frames, removes the
// current scene's objects and builds the named one.
//
//   SceneChange::Request("SetXML");                 // from a button's handler
//   if (auto next = SceneChange::Take()) Show(*next); // the program, after a frame
#pragma once

#include <optional>
#include <string>

namespace CoolFramework {

class SceneChange {
public:
    // The last request of a frame wins.
    static void Request(std::string sceneName);
    // The pending request, once.
    static std::optional<std::string> Take();
};

} // namespace CoolFramework
