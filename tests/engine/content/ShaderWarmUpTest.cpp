// Shader-variant warm-up on a headless device: which passes a collection compiles ahead
// of use, and that a pass that fails logs once whether warm-up or a draw reaches it first.
#include "tests/engine/gfx/GfxTestSupport.h"

#include "engine/content/ContentAssets.h"
#include "engine/gfx/Shader.h"

#include <string>
#include <vector>

using namespace engine;
using engine::test::GfxTest;

namespace {

// Registers a new "Test/WarmUpHalfBroken" (nothing compiled or logged yet): pass "Good"
// compiles, pass "Bad" does not.
void RegisterHalfBrokenShader() {
    Shader::Register(Shader::Parse("Shader \"Test/WarmUpHalfBroken\"\n"
                                   "Pass \"Good\"\n#vertex\nvoid main() { gl_Position = vec4(0); }\n"
                                   "#fragment\nout vec4 c;\nvoid main() { c = vec4(1); }\n"
                                   "Pass \"Bad\"\n#vertex\nvoid main() { gl_Position = vec4(0); }\n"
                                   "#fragment\nvoid main() { nope(); }\n",
                                   "warmup.shader"));
}

TEST_F(GfxTest, WarmUpCompilesTheNamedPassesAndLogsAFailureOnce) {
    struct Case {
        std::string label;
        std::vector<ShaderVariantCollection::Variant> variants;
        size_t errors; // lines naming the "Bad" pass
    };
    const std::vector<Case> cases = {
        {"named good pass", {{"Test/WarmUpHalfBroken", "Good", {}}}, 0},
        {"named bad pass", {{"Test/WarmUpHalfBroken", "Bad", {}}}, 1},
        {"every pass", {{"Test/WarmUpHalfBroken", "", {"FAST"}}}, 1},
        {"built-ins", {{"UI/Default", "", {}}, {"Sprites/Default", "", {}}}, 0},
        {"unknown shader or pass", {{"No/Such", "", {}}, {"Test/WarmUpHalfBroken", "Nope", {}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegisterHalfBrokenShader();
        log->Clear();
        ShaderVariantCollection variants("warm", c.variants);
        variants.WarmUp();
        EXPECT_TRUE(variants.IsWarmedUp());
        const auto errors = log->Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), c.errors);
        for (const auto& e : errors)
            EXPECT_NE(e.find("shader Test/WarmUpHalfBroken (warmup.shader): pass \"Bad\" fragment stage"),
                      std::string::npos)
                << e;
        // A draw's later request for the same programs finds them compiled (or failed)
        // and logs nothing more.
        for (const auto& v : c.variants)
            if (auto shader = Shader::Find(v.shader))
                for (int pass = 0; pass < shader->PassCount(); ++pass)
                    if (v.pass.empty() || shader->Pass(pass).name == v.pass)
                        shader->ProgramOrZero(pass, {v.keywords.begin(), v.keywords.end()});
        EXPECT_EQ(log->Texts(LogLevel::Error).size(), c.errors);
    }
}

TEST(ShaderWarmUp, WithoutAGraphicsContextNothingIsCompiled) {
    Log::SetStderrEnabled(false);
    auto log = LogCapture::Install();
    RegisterHalfBrokenShader();
    ShaderVariantCollection variants("warm", {{"Test/WarmUpHalfBroken", "", {}}});
    variants.WarmUp();
    EXPECT_TRUE(variants.IsWarmedUp());
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
    log->Uninstall();
    Log::SetStderrEnabled(true);
}

} // namespace
