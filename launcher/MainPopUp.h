// MainPopUp: a stand-alone popup of the start screen family. Its button destroys the
// popup's own object.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace engine {
class GameObject;
class UILabel;
} // namespace engine

namespace CoolFramework {

class MainPopUp : public engine::Behaviour {
public:
    engine::Ref<engine::UILabel> popUpLabel;
    engine::Ref<engine::GameObject> popUpBtn;

    void Start() override;
    void InitPopData(const std::string& msg, bool needBtn);
};

} // namespace CoolFramework
