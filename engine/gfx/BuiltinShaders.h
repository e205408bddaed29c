// Source text of the shaders every device has (UI, sprites, unlit, blit, error).
#pragma once

namespace engine::builtin {

extern const char* const kUIDefault;
extern const char* const kSpritesDefault;
extern const char* const kUnlitTexture;
extern const char* const kUnlitColor;
extern const char* const kBlit;
extern const char* const kError;

} // namespace engine::builtin
