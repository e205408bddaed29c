// Source text of the shaders every device has (UI, sprites, unlit, blit, error), and the
// stages they share, for shaders that build on them under their own name, tags or state:
//
//   const std::string text = std::string("Shader \"Custom/Copy\"\nPass \"Copy\"\n") +
//                            engine::builtin::kFullScreenVertex + engine::builtin::kCopyFragment;
//
// Each stage starts at its "#vertex" or "#fragment" line and ends with a newline.
#pragma once

namespace engine::builtin {

extern const char* const kUIDefault;
extern const char* const kSpritesDefault;
extern const char* const kUnlitTexture;
extern const char* const kUnlitColor;
extern const char* const kBlit;
extern const char* const kError;

// UI/Default's vertex stage: world-space vertices through _MatrixVP; hands on v_uv,
// v_color and v_world (the position the panel clip rectangle is tested against).
extern const char* const kUIVertex;
// A mesh placed by _MatrixMVP, nothing handed on.
extern const char* const kObjectVertex;
// One triangle covering the target (positions already in clip space), its uv handed on
// as v_uv.
extern const char* const kFullScreenVertex;
// Writes _MainTex at v_uv unchanged.
extern const char* const kCopyFragment;

} // namespace engine::builtin
