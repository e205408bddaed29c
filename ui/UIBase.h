// UIBase: the base of every editor window. A window is a scene object under one of the
// UIManager's layer roots, found by its object name; it is open while active.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/FieldArchive.h"
#include "ui/UILayer.h"

#include <any>

namespace Map {

class UIBase : public engine::Behaviour {
public:
    // The layer stored on the component unless a window overrides it.
    virtual UILayer GetUILayer() const { return m_layer; }
    void SetUILayer(UILayer layer) { m_layer = layer; }
    // Receives the opening data; nothing by default.
    virtual void InitData(const std::any& uiData) { (void)uiData; }
    // Closes this window through the manager, by its own object name.
    void CloseSelf();

    void Fields(engine::FieldArchive& archive) override {
        Behaviour::Fields(archive);
        archive.Field("UILayer", m_layer);
    }

private:
    UILayer m_layer = UILayer::View;
};

} // namespace Map
