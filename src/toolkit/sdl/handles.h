// Owning handles for SDL, SDL_ttf and fontconfig objects: each resource has exactly one
// owner, and is released by its own library's function.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <memory>

namespace tk::sdl {

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;
using FcConfigPtr = std::unique_ptr<FcConfig, SdlDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, SdlDeleter>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, SdlDeleter>;

}  // namespace tk::sdl
