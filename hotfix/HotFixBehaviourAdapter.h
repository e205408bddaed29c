// HotFixBehaviourAdapter: a component placed on scene objects in the scene itself. It
// names a hot-fix class by full name (bindClass), creates an instance of it with its
// default constructor when it wakes, and calls the instance's Awake, Start, Update and
// OnDestroy. Objects carrying it are activated only after the hot-fix entry.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/mono/Domain.h"

#include <stdexcept>
#include <string>

namespace DefaultNamespace {

class KeyNotFoundError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class HotFixBehaviourAdapter : public engine::Behaviour {
public:
    std::string bindClass;
    engine::mono::ManagedClass* _classType = nullptr;
    engine::mono::GcHandle _instance;
    engine::mono::ManagedMethod* _updateMethod = nullptr;
    engine::mono::ManagedMethod* _startMethod = nullptr;
    engine::mono::ManagedMethod* _onDestroyMethod = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(engine::FieldArchive& archive) override;

    // Resolves bindClass in the domain; throws KeyNotFoundError when it is not loaded.
    void Bind(engine::mono::Domain& domain);

private:
    void Call(engine::mono::ManagedMethod* method);
};

// Makes the component known to scene documents by its name.
void RegisterHotFixBehaviourAdapter();

} // namespace DefaultNamespace
