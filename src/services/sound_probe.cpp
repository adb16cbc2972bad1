#include "services/sound_probe.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "services/sound_file.h"

namespace svc {
namespace {

struct RWopsCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
struct WavFreer {
    void operator()(Uint8* buf) const { SDL_FreeWAV(buf); }
};
struct ChunkFreer {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};

double frames_ms(Uint32 bytes, SDL_AudioFormat format, int channels, int rate)
{
    const Uint32 frame_bytes = static_cast<Uint32>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    if (frame_bytes == 0 || rate <= 0) return 0.0;
    return static_cast<double>(bytes / frame_bytes) * 1000.0 / static_cast<double>(rate);
}

// A read-only stream over the file's bytes, which must outlive it.
std::unique_ptr<SDL_RWops, RWopsCloser> stream(const std::string& bytes)
{
    return std::unique_ptr<SDL_RWops, RWopsCloser>(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
}

bool is_wav(const std::string& bytes)
{
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

std::optional<double> wav_length_ms(const std::string& bytes)
{
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 len = 0;
    if (SDL_LoadWAV_RW(stream(bytes).release(), 1, &spec, &raw, &len) == nullptr) return std::nullopt;
    const std::unique_ptr<Uint8, WavFreer> buf(raw);
    return frames_ms(len, spec.format, spec.channels, spec.freq);
}

// The audio subsystem and the mixer, opened for one decode when nobody has them open,
// and put back as they were afterwards.
class ScopedMixer {
public:
    ScopedMixer()
    {
        if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) {
            ok_ = true;  // somebody else's mixer: use it as it is
            return;
        }
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
            // Only a decoder is needed: the dummy driver opens in no time and plays to nowhere.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            const bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            if (!up) return;
            own_subsystem_ = true;
        }
        // A tiny buffer: closing waits for the audio thread's current buffer, about two periods.
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 64) != 0) return;
        own_mixer_ = true;
        ok_ = true;
    }
    ~ScopedMixer()
    {
        if (own_mixer_) Mix_CloseAudio();
        if (own_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    ScopedMixer(const ScopedMixer&) = delete;
    ScopedMixer& operator=(const ScopedMixer&) = delete;

    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    bool own_subsystem_ = false;
    bool own_mixer_ = false;
};

std::optional<double> mixer_length_ms(const std::string& bytes)
{
    const ScopedMixer mixer;
    if (!mixer.ok()) return std::nullopt;
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) return std::nullopt;
    const std::unique_ptr<Mix_Chunk, ChunkFreer> chunk(Mix_LoadWAV_RW(stream(bytes).release(), 1));
    if (!chunk) return std::nullopt;
    return frames_ms(chunk->alen, format, channels, rate);
}

}  // namespace

std::optional<double> sound_length_ms(const std::filesystem::path& path)
{
    std::string why;
    const std::optional<std::string> bytes = read_sound_file(path, why);
    if (!bytes) {
        // A missing file is silent as in the game; one that is there but refused is worth a word.
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            std::fprintf(stderr, "tarvik: cannot load sound %s (%s); it stays silent\n", path.c_str(), why.c_str());
        }
        return std::nullopt;
    }
    if (is_wav(*bytes)) return wav_length_ms(*bytes);
    return mixer_length_ms(*bytes);
}

}  // namespace svc
