// Texture: what a material or a widget can sample — a Texture2D loaded from an image or
// a RenderTexture drawn into. Only the render thread touches GLHandle().
#pragma once

#include "engine/core/Object.h"

#include <string>

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture : public Object {
public:
    explicit Texture(std::string name) : Object(std::move(name)) {}

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The GL texture name, created or refreshed on demand; 0 when no device is current.
    virtual unsigned GLHandle() = 0;
    // True when row 0 of the GL texture is the top of the picture (images); render
    // targets store the bottom row first.
    virtual bool TopRowFirst() const { return true; }

    FilterMode Filter() const { return m_filter; }
    void SetFilter(FilterMode f) {
        m_filter = f;
        m_paramsDirty = true;
    }
    WrapMode Wrap() const { return m_wrap; }
    void SetWrap(WrapMode w) {
        m_wrap = w;
        m_paramsDirty = true;
    }

protected:
    FilterMode m_filter = FilterMode::Bilinear;
    WrapMode m_wrap = WrapMode::Clamp;
    bool m_paramsDirty = true;
};

} // namespace engine
