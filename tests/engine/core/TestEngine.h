// Fixture pieces shared by the engine/core tests: an engine on a manual clock with
// the log captured and stderr quiet.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {

class EngineTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        CaptureLog();
        RegisterCoreComponents();
        StartEngine();
    }
};

} // namespace engine::testing
