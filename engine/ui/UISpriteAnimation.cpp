/*
 * Steps a sprite through the atlas names that share a prefix. RebuildFrames collects and sorts the
 * names, Update turns elapsed time into an index, and Show writes that frame's name to the sprite
 * on the same object. The frame list is a copy of the names, so it must be rebuilt when the atlas
 * changes.
 */
#include "engine/ui/UISpriteAnimation.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UISprite.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

// "a2" < "a10": runs of digits compare by value, everything else by character.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // The cast matters because isdigit is undefined for negative char values.
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])),
                   db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            // Leading zeros do not change the value.
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // as text. No conversion takes place, so long runs cannot overflow.
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            if (int c = a.compare(si, ei - si, b, sj, ej - sj); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One string has run out: "run" sorts before "run1", while "a02" and "a2" count as equal.
    return a.size() - i < b.size() - j;
}

} // namespace

UISprite* UISpriteAnimation::Sprite() const {
    return gameObject() ? gameObject()->GetComponent<UISprite>() : nullptr;
}

void UISpriteAnimation::SetNamePrefix(const std::string& prefix) {
    // With no frames collected, the same prefix tries again, which helps if the atlas was set
    // later.
    if (prefix == m_prefix && !m_frames.empty())
        return;
    m_prefix = prefix;
    RebuildFrames();
    ResetToBeginning();
}

void UISpriteAnimation::RebuildFrames() {
    m_frames.clear();
    UISprite* sprite = Sprite();
    if (!sprite || !sprite->Atlas())
        return;
    for (const std::string& name : sprite->Atlas()->SpriteNames())
        if (name.starts_with(m_prefix))
            m_frames.push_back(name);
    std::sort(m_frames.begin(), m_frames.end(), NaturalLess);
    // A shorter list pulls the index back to its last frame, or to 0 when empty, so Show stays in
    // range.
    m_index = std::min(m_index, std::max(static_cast<int>(m_frames.size()) - 1, 0));
}

void UISpriteAnimation::ResetToBeginning() {
    m_index = 0;
    m_elapsed = 0;
    m_playing = true;
    Show();
}

void UISpriteAnimation::Show() {
    UISprite* sprite = Sprite();
    if (!sprite || m_frames.empty())
        return;
    sprite->SetSpriteName(m_frames[static_cast<size_t>(m_index)]);
    if (snap)
        sprite->MakePixelPerfect();
}

void UISpriteAnimation::Start() {
    if (m_frames.empty())
        RebuildFrames();
    Show();
}

void UISpriteAnimation::Update() {
    if (!m_playing || framesPerSecond <= 0 || m_frames.size() < 2)
        return;
    m_elapsed += Time::DeltaTime();
    const float step = 1.0f / static_cast<float>(framesPerSecond);
    bool changed = false;
    // At 10 frames per second, a tick of 0.25 s advances two frames and carries 0.05 s over. Show
    // runs once, for the last frame reached.
    while (m_elapsed >= step) {
        m_elapsed -= step;
        if (m_index + 1 < static_cast<int>(m_frames.size())) {
            ++m_index;
        } else if (loop) {
            m_index = 0;
        } else {
            // The last frame stays on show; ResetToBeginning starts over.
            m_playing = false;
            m_elapsed = 0;
            break;
        }
        changed = true;
    }
    if (changed)
        Show();
}

void UISpriteAnimation::Fields(FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("namePrefix", m_prefix);
    a.Field("framesPerSecond", framesPerSecond);
    a.Field("loop", loop);
    a.Field("snap", snap);
}

} // namespace engine
