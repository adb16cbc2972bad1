#include "services/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "services/sound_file.h"

namespace svc {

void MixerDevice::ChunkFree::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }

// Owns what start-up opened: the audio subsystem, the decoder libraries and the mixer output.
class MixerDevice::Output {
public:
    // Opens everything or nothing; `why` tells what failed.
    static std::unique_ptr<Output> open(int chunk_frames, std::string& why)
    {
        auto out = std::make_unique<Output>();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return nullptr;
        }
        out->subsystem_ = true;
        const int wanted = MIX_INIT_MP3;
        out->decoders_ = Mix_Init(wanted);
        const std::string decoder_error = (out->decoders_ & wanted) != wanted ? Mix_GetError() : "";
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, chunk_frames) != 0) {
            why = Mix_GetError();
            return nullptr;
        }
        out->mixer_ = true;
        if ((out->decoders_ & wanted) != wanted) {
            std::fprintf(stderr, "tarvik: no MP3 decoder (%s); MP3 sounds stay silent\n", decoder_error.c_str());
        }
        return out;
    }
    ~Output()
    {
        if (mixer_) {
            Mix_HaltChannel(-1);
            Mix_CloseAudio();
        }
        if (decoders_ != 0) Mix_Quit();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

private:
    bool subsystem_ = false;
    int decoders_ = 0;
    bool mixer_ = false;
};

MixerDevice::MixerDevice(std::filesystem::path folder) : MixerDevice(std::move(folder), Options{}) {}

MixerDevice::MixerDevice(std::filesystem::path folder, Options options)
    : folder_(std::move(folder)), options_(std::move(options))
{
    std::string why;
    output_ = Output::open(options_.chunk_frames, why);
    if (!output_) std::fprintf(stderr, "tarvik: no audio device (%s); playing silent\n", why.c_str());
}

MixerDevice::~MixerDevice() = default;

MixerDevice::Sound* MixerDevice::sound(const std::string& file)
{
    if (!output_ || !is_plain_file_name(file)) return nullptr;
    auto it = sounds_.find(file);
    if (it == sounds_.end()) {
        Sound s;
        const std::filesystem::path path = folder_ / file;
        std::string why;
        if (const std::optional<std::string> bytes = read_sound_file(path, why)) {
            // Decoded from memory: the chunk keeps a decoded copy of its own.
            s.chunk.reset(Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1));
            if (!s.chunk) why = Mix_GetError();
        }
        if (!s.chunk) {
            std::fprintf(stderr, "tarvik: cannot load sound %s (%s); it stays silent\n", path.c_str(), why.c_str());
        } else {
            // A channel of its own, kept out of SDL_mixer's free pool.
            s.channel = channels_used_++;
            if (Mix_AllocateChannels(-1) < channels_used_) Mix_AllocateChannels(channels_used_);
            Mix_ReserveChannels(channels_used_);
            const auto v = options_.volume_percent.find(file);
            const int percent = v != options_.volume_percent.end() ? v->second : options_.default_volume_percent;
            Mix_Volume(s.channel, std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100);
        }
        it = sounds_.emplace(file, std::move(s)).first;  // failures are remembered too
    }
    return it->second.chunk ? &it->second : nullptr;
}

bool MixerDevice::play(const std::string& file)
{
    Sound* s = sound(file);
    if (s == nullptr) return false;
    Mix_HaltChannel(s->channel);
    if (Mix_PlayChannel(s->channel, s->chunk.get(), 0) < 0) return false;
    s->open = true;
    return true;
}

bool MixerDevice::close(const std::string& file)
{
    const auto it = sounds_.find(file);
    if (it == sounds_.end() || !it->second.open) return false;
    Mix_HaltChannel(it->second.channel);
    it->second.open = false;
    return true;
}

std::optional<bool> MixerDevice::playing(const std::string& file)
{
    Sound* s = sound(file);
    if (s == nullptr) return std::nullopt;
    return Mix_Playing(s->channel) != 0;
}

}  // namespace svc
