/*
 * Gives managed code control of video players by instance id. Each call looks the player up again,
 * so no native pointer is kept on the managed side and a stale id gets a neutral answer.
 */
#include "hotfix/MediaBindings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/gfx/VideoPlayer.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Types.h"

#include <cstdint>

namespace {

// The cast gives null both for an id that is no longer known and for an object of another type.
engine::VideoPlayer* FindPlayer(int id) {
    return dynamic_cast<engine::VideoPlayer*>(engine::Object::FindByInstanceId(id));
}

engine::mono::ManagedBool Player_IsPlaying(int id) {
    engine::VideoPlayer* p = FindPlayer(id);
    return p && p->IsPlaying();
}

void Player_Play(int id, engine::mono::ManagedBool play) {
    engine::VideoPlayer* p = FindPlayer(id);
    // A player that is already gone makes this a silent no-op.
    if (!p)
        return;
    if (play)
        p->Play();
    else
        p->Stop();
}

int64_t Player_FrameCount(int id) {
    engine::VideoPlayer* p = FindPlayer(id);
    return p ? static_cast<int64_t>(p->FrameCount()) : 0;
}

} // namespace

void RegisterMediaBindings() {
    // Hot-fix code adds and gets the player by its class name.
    if (!engine::ComponentRegistry::IsRegistered("VideoPlayer"))
        engine::ComponentRegistry::Register<engine::VideoPlayer>("VideoPlayer");
    engine::mono::RegisterInternalCalls({
        {"Kestrel.VideoPlayer::Internal_IsPlaying", &Player_IsPlaying},
        {"Kestrel.VideoPlayer::Internal_Play", &Player_Play},
        {"Kestrel.VideoPlayer::Internal_FrameCount", &Player_FrameCount},
    });
}
