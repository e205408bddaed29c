// UISpriteAnimation: flips the UISprite on the same object through the atlas sprites
// whose names begin with a prefix ("run_left_1", "run_left_2", ...), in natural order
// (numbers compared by value, so 2 comes before 10), at a number of frames per second of
// game time. Changing the prefix starts the new frames from the first.
//
//   auto* anim = figure->AddComponent<engine::UISpriteAnimation>();
//   anim->SetNamePrefix("idle_down_"); anim->framesPerSecond = 12;
#pragma once

#include "engine/core/Behaviour.h"

#include <string>
#include <vector>

namespace engine {

class UISprite;

class UISpriteAnimation : public Behaviour {
public:
    int framesPerSecond = 30; // 0 pauses
    bool loop = true;
    // Sizes the sprite to each frame's pixel size.
    bool snap = false;

    const std::string& NamePrefix() const { return m_prefix; }
    // Collects the frames of the new prefix and shows the first; the same prefix again
    // changes nothing (a running animation goes on).
    void SetNamePrefix(const std::string& prefix);
    // The frame names in play order.
    const std::vector<std::string>& Frames() const { return m_frames; }
    int FrameIndex() const { return m_index; }
    bool IsPlaying() const { return m_playing; }
    void Play() { m_playing = true; }
    void Pause() { m_playing = false; }
    // Back to the first frame, shown now; plays on.
    void ResetToBeginning();
    // Re-reads the atlas (after sprites were added to it).
    void RebuildFrames();

    void Start() override;
    void Update() override;
    void Fields(FieldArchive& archive) override;

private:
    UISprite* Sprite() const;
    void Show();

    std::string m_prefix;
    std::vector<std::string> m_frames;
    int m_index = 0;
    float m_elapsed = 0;
    bool m_playing = true;
};

} // namespace engine
