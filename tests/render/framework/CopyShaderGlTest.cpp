// The copy shader on the headless device: a copy through its material reproduces the
// source, also into a target of another size and format.
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "render/framework/CopyShader.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

using namespace engine;

// Checks that the copy shader is unknown by name until the first Get, then blits a 2 x 1 source
// into a target of its own size and from there into a larger half-float one. Point filtering
// throughout keeps the two colours from mixing, so single pixels can be compared. The first Find
// has to run before Get, or it would no longer return null.
TEST(CopyShader, CopiesItsMainTextureUnchanged) {
    auto device = kestrel::test::HeadlessDevice(16, 16);
    ASSERT_EQ(Shader::Find(CopyShader::kName), nullptr);
    Material copy(CopyShader::Get());
    EXPECT_EQ(Shader::Find(CopyShader::kName), CopyShader::Get());
    EXPECT_EQ(copy.PassCount(), 1);

    auto source = std::make_shared<Texture2D>(2, 1);
    source->SetPixel(0, 0, Color(1, 0, 0, 1));
    source->SetPixel(1, 0, Color(0, 0.5f, 1, 1));
    source->SetFilter(FilterMode::Point);
    source->Apply();
    RenderTexture same(
        {.width = 2, .height = 1, .colorFormat = RenderTextureFormat::RGBA8, .filter = FilterMode::Point});
    Graphics::Blit(source.get(), &same, &copy, 0);
    auto pixels = same.ReadPixels();
    EXPECT_NEAR(pixels->GetPixel(0, 0).r, 1.0f, 1.0 / 255);
    EXPECT_NEAR(pixels->GetPixel(1, 0).g, 0.5f, 2.0 / 255);
    EXPECT_NEAR(pixels->GetPixel(1, 0).b, 1.0f, 1.0 / 255);

    RenderTexture wide(
        {.width = 8, .height = 4, .colorFormat = RenderTextureFormat::RGBA16F, .filter = FilterMode::Point});
    Graphics::Blit(&same, &wide, &copy, 0);
    pixels = wide.ReadPixels();
    // Going from 2 to 8 columns, each source texel covers four: column 1 samples at 1.5 / 8 and
    // falls in the red texel, column 6 at 6.5 / 8 in the blue one.
    EXPECT_NEAR(pixels->GetPixel(1, 2).r, 1.0f, 1.0 / 255);
    EXPECT_NEAR(pixels->GetPixel(6, 2).b, 1.0f, 1.0 / 255);
}
