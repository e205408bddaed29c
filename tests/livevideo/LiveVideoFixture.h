// Shared by the live-video suites: a frame loop on a manual clock, the on-screen console
// with ZegoUtils' lines captured, hot-fix calls recorded, and the local service reset.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "livevideo/LocalLiveVideoService.h"
#include "livevideo/ZegoUtils.h"
#include "tests/support/EngineFixture.h"
#include "ui/DebugMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace livevideo::testing {

// Keeps the live-video suites independent of each other: the service instance and the ZegoUtils
// state are static, so both are reset before and after a test. Hooks copy ZegoUtils' console lines
// and hot-fix calls into vectors that the tests compare. Service events come as frames run, so a
// test usually calls ZegoUtils, advances with Frames, then reads Lines, Shows or hotFixCalls.
inline const std::string kSignTest(64, 'a');
// Four runs of 16 hex digits make 64 characters, in mixed case. The service suite shows that 63 or
// 65 characters, or a letter outside hex, fail the login.
inline const std::string kSignRelease = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";

class LiveVideoTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        Open();
        CoolFramework::LocalLiveVideoService::Instance().Reset();
        CoolFramework::ZegoUtils::Reset();
        CoolFramework::ZegoUtils::consoleTap = [this](const std::string& line) { console.push_back(line); };
        CoolFramework::ZegoUtils::callHotFix = [this](const std::string& method) {
            hotFixCalls.push_back(method);
        };
        CoolFramework::ZegoUtils::settings = {.isZegoTest = true,
                                              .appId_Test = 7,
                                              .appId_Release = 9,
                                              .appSign_Test = kSignTest,
                                              .appSign_Release = kSignRelease,
                                              .playerType = [this] { return playerType; }};
        consoleObject = engine::GameObject::Create("DebugMessage");
        consoleObject->AddComponent<CoolFramework::DebugMessage>();
    }
    void TearDown() override {
        CoolFramework::ZegoUtils::Reset();
        CoolFramework::LocalLiveVideoService::Instance().Reset();
        // The playerType callback holds a pointer to this fixture, so the static settings are
        // emptied before the fixture is destroyed.
        CoolFramework::ZegoUtils::settings = {};
        EngineFixture::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    // Console lines from index `from` on.
    std::vector<std::string> Lines(size_t from = 0) const {
        // A `from` beyond the end is clamped to the size, which gives an empty list instead of an
        // iterator past end().
        return {console.begin() + static_cast<std::ptrdiff_t>(std::min(from, console.size())), console.end()};
    }
    bool Shows(const std::string& line) const {
        return std::find(console.begin(), console.end(), line) != console.end();
    }

    engine::GameObject* consoleObject = nullptr;
    std::vector<std::string> console;
    std::vector<std::string> hotFixCalls;
    // The player's live-room role ZegoUtils reads.
    int32_t playerType = 0;
};

} // namespace livevideo::testing
