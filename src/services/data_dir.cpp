#include "services/data_dir.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

namespace svc {

std::optional<std::filesystem::path> player_data_dir()
{
    struct SdlFree {
        void operator()(char* p) const { SDL_free(p); }
    };
    // No organisation folder: the game's folder sits right in the data folder.
    const std::unique_ptr<char, SdlFree> path(SDL_GetPrefPath("", "tarvik"));
    if (!path) {
        std::fprintf(stderr, "tarvik: no folder for the hi-score (%s)\n", SDL_GetError());
        return std::nullopt;
    }
    return std::filesystem::path(path.get());
}

}  // namespace svc
