// Shared by the IL runtime suites: the runtime started once for the process, the
// managed assemblies of the build, and an engine on a manual clock with the log captured.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/mono/Domain.h"
#include "engine/mono/EngineBindings.h"
#include "engine/mono/Runtime.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace engine::mono::testing {

// With KESTREL_BINARY_DIR unset, the path becomes "./managed", relative to the directory the test
// is run from.
inline std::string ManagedDir() {
    const char* bin = std::getenv("KESTREL_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/managed";
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A file that cannot be opened reads as empty bytes, so the emptiness check is what reports it.
// The check records a failure but still returns the empty bytes to the caller.
inline Bytes Managed(const std::string& file) {
    Bytes b = ReadFile(ManagedDir() + "/" + file);
    EXPECT_FALSE(b.empty()) << "missing " << file;
    return b;
}

// Runs in the SetUp of every test, so both calls are repeated within one process.
inline void StartRuntime() {
    RegisterEngineBindings();
    Runtime::Initialize({.hostAssemblyPath = ManagedDir() + "/KestrelHost.dll"});
}

class ManagedTest : public kestrel::test::EngineFixture {
protected:
    void SetUp() override {
        CaptureLog();
        RegisterCoreComponents();
        StartRuntime();
        StartEngine();
    }
    void TearDown() override {
        engine.reset();
        domain.reset();
        EngineFixture::TearDown();
    }
    std::shared_ptr<Domain> LoadTestDomain() {
        domain = Domain::Create("test");
        domain->LoadAssembly(Managed("HotFix_Test.dll"), Managed("HotFix_Test.pdb"), "HotFix_Test.dll");
        return domain;
    }
    std::string Probe() { return domain->CallStatic("HotFixTest.Probe", "Dump", {}).Text(); }

    std::shared_ptr<Domain> domain;
};

} // namespace engine::mono::testing
