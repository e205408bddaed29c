/*
 * Holds the process-wide choice of video SDK and turns the SDK's enumerators into text. Current
 * reads a single shared slot that Install fills, and falls back to the local service while the
 * slot is empty.
 */
#include "livevideo/LiveVideoSdk.h"

#include "livevideo/LocalLiveVideoService.h"

namespace CoolFramework {

namespace {
// A function-local static is built on first use, so the slot is ready even when Install runs
// during another static's initialisation.
std::shared_ptr<LiveVideoSdk>& InstalledSdk() {
    static std::shared_ptr<LiveVideoSdk> sdk;
    return sdk;
}
} // namespace

LiveVideoSdk& LiveVideoSdk::Current() {
    // The reference is borrowed from the slot. A later Install releases the slot's ownership, so a
    // reference kept across it can dangle unless someone else shares the object.
    if (auto& sdk = InstalledSdk())
        return *sdk;
    return LocalLiveVideoService::Instance();
}

void LiveVideoSdk::Install(std::shared_ptr<LiveVideoSdk> sdk) {
    InstalledSdk() = std::move(sdk);
}

const char* Name(LiveScenario v) {
    switch (v) {
    case LiveScenario::General:
        return "General";
    case LiveScenario::Communication:
        return "Communication";
    case LiveScenario::Live:
        return "Live";
    }
    // Reached when the value matches no enumerator, for instance an integer cast to the enum.
    return "Unknown";
}

const char* Name(LiveRoomState v) {
    switch (v) {
    case LiveRoomState::Disconnected:
        return "Disconnected";
    case LiveRoomState::Connecting:
        return "Connecting";
    case LiveRoomState::Connected:
        return "Connected";
    }
    return "Unknown";
}

// There is no "Unknown" here: a value other than Add prints as "Delete".
const char* Name(LiveUpdateType v) {
    return v == LiveUpdateType::Add ? "Add" : "Delete";
}

const char* Name(LivePlayerState v) {
    switch (v) {
    case LivePlayerState::NoPlay:
        return "NoPlay";
    case LivePlayerState::PlayRequesting:
        return "PlayRequesting";
    case LivePlayerState::Playing:
        return "Playing";
    }
    return "Unknown";
}

const char* Name(LivePlayerMediaEvent v) {
    switch (v) {
    case LivePlayerMediaEvent::AudioBreakOccur:
        return "AudioBreakOccur";
    case LivePlayerMediaEvent::AudioBreakResume:
        return "AudioBreakResume";
    case LivePlayerMediaEvent::VideoBreakOccur:
        return "VideoBreakOccur";
    case LivePlayerMediaEvent::VideoBreakResume:
        return "VideoBreakResume";
    }
    return "Unknown";
}

const char* Name(LiveStreamQualityLevel v) {
    switch (v) {
    case LiveStreamQualityLevel::Excellent:
        return "Excellent";
    case LiveStreamQualityLevel::Good:
        return "Good";
    case LiveStreamQualityLevel::Medium:
        return "Medium";
    case LiveStreamQualityLevel::Bad:
        return "Bad";
    case LiveStreamQualityLevel::Die:
        return "Die";
    case LiveStreamQualityLevel::Unknown:
        return "Unknown";
    }
    return "Unknown";
}

} // namespace CoolFramework
