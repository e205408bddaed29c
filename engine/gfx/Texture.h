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
        TouchContent();
    }
    WrapMode Wrap() const { return m_wrap; }
    void SetWrap(WrapMode w) {
        m_wrap = w;
        m_paramsDirty = true;
        TouchContent();
    }

    // Changes whenever what sampling the texture gives may have changed (pixels set, drawn
    // into, filter or wrap set), so that a cache of something drawn with it knows.
    uint64_t ContentVersion() const { return m_contentVersion; }
    void TouchContent() { m_contentVersion = ++s_contentVersions; }

protected:
    FilterMode m_filter = FilterMode::Bilinear;
    WrapMode m_wrap = WrapMode::Clamp;
    bool m_paramsDirty = true;

private:
    static inline uint64_t s_contentVersions = 0;
    uint64_t m_contentVersion = ++s_contentVersions;
};

} // namespace engine
