#include "services/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "services/sound_file.h"

namespace svc {

namespace {

// ALSA's library prints every step of a failed open to stderr on its own (a dozen lines when
// the machine has no sound card), though the device's failure is told in the game's one line.
// SDL loads the library at run time; loaded here first, the same library gets a handler that
// keeps quiet. Where there is no ALSA there is nothing to quiet.
extern "C" void keep_alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa_messages()
{
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept for good
    if (library == nullptr) return;
    using SetHandler = int (*)(Handler);
    if (const auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
        set(keep_alsa_quiet);
}

}  // namespace

void MixerDevice::ChunkFree::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }

// Owns what start-up opened: the audio subsystem, the decoder libraries and the mixer output.
class MixerDevice::Output {
public:
    // Opens everything or nothing; `why` tells what failed. `warning` is set when it opened
    // without every decoder.
    static std::unique_ptr<Output> open(int chunk_frames, std::string& why, std::string& warning)
    {
        auto out = std::make_unique<Output>();
        quiet_alsa_messages();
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
        if ((out->decoders_ & wanted) != wanted)
            warning = "no MP3 decoder (" + decoder_error + "); MP3 sounds stay silent";
        return out;
    }
    ~Output()
    {
        wake();  // a parked mixing thread must run to see the device close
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

    // Parks SDL's mixing thread: it outputs nothing and waits on the device's lock, asleep,
    // until wake(). A paused SDL device alone would still wake every buffer to write silence.
    void park()
    {
        if (parked_ != 0 || !mixer_) return;
        parked_ = device_id();
        if (parked_ == 0) return;
        SDL_PauseAudioDevice(parked_, 1);
        SDL_LockAudioDevice(parked_);
    }
    void wake()
    {
        if (parked_ == 0) return;
        SDL_UnlockAudioDevice(parked_);
        SDL_PauseAudioDevice(parked_, 0);
        parked_ = 0;
    }

private:
    // SDL_mixer keeps the id of the device it opened to itself; it is this process's only
    // open output device (ids of devices opened by SDL_OpenAudioDevice start at 2).
    static SDL_AudioDeviceID device_id()
    {
        for (SDL_AudioDeviceID id = 2; id < 64; ++id)
            if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
        return 0;
    }

    bool subsystem_ = false;
    int decoders_ = 0;
    bool mixer_ = false;
    SDL_AudioDeviceID parked_ = 0;
};

// A run-on sound plays its chunk looped, and the mixing thread counts the frames it mixes on the
// sound's channel (an SDL_mixer effect, run under the audio lock). A pass ends `length` frames
// after it began; the output then runs on for `hold` frames at full level and `fade` frames
// fading to silence. A play within that tail makes the next pass begin where the output is.
struct MixerDevice::RunOn {
    std::int64_t length = 0;
    std::int64_t hold = 0;
    std::int64_t fade = 1;
    int channels = 2;                       // interleaved 16-bit samples per frame
    std::atomic<std::int64_t> mixed{0};     // frames mixed since the chunk began
    std::atomic<std::int64_t> pass_end{0};  // the count of `mixed` at which the current pass ends

    bool pass_over() const { return mixed.load() >= pass_end.load(); }
    bool tail_over() const { return mixed.load() >= pass_end.load() + hold + fade; }
    bool in_tail() const
    {
        const std::int64_t m = mixed.load();
        const std::int64_t end = pass_end.load();
        return m >= end && m < end + hold + fade;
    }

    // The effect: counts the frames and fades the tail. Runs on the mixing thread.
    static void SDLCALL mix(int /*channel*/, void* stream, int bytes, void* self)
    {
        RunOn& r = *static_cast<RunOn*>(self);
        const int frames = bytes / static_cast<int>(sizeof(Sint16)) / r.channels;
        const std::int64_t first = r.mixed.fetch_add(frames);
        const std::int64_t fade_from = r.pass_end.load() + r.hold;
        if (first + frames <= fade_from) return;
        auto* samples = static_cast<Sint16*>(stream);
        for (int i = 0; i < frames; ++i) {
            const std::int64_t into = first + i - fade_from;
            if (into < 0) continue;
            const float gain = into >= r.fade ? 0.0f : 1.0f - static_cast<float>(into) / static_cast<float>(r.fade);
            for (int c = 0; c < r.channels; ++c) {
                Sint16& v = samples[i * r.channels + c];
                v = static_cast<Sint16>(static_cast<float>(v) * gain);
            }
        }
    }
};

MixerDevice::MixerDevice(std::filesystem::path folder, Tell tell)
    : MixerDevice(std::move(folder), Options{}, std::move(tell))
{}

MixerDevice::MixerDevice(std::filesystem::path folder, Options options, Tell tell)
    : folder_(std::move(folder)), options_(std::move(options)), tell_(std::move(tell))
{
    std::string why, warning;
    output_ = Output::open(options_.chunk_frames, why, warning);
    if (!output_) say("no audio device (" + why + "); playing silent");
    if (!warning.empty()) say(warning);
}

void MixerDevice::say(const std::string& line) const
{
    if (tell_) tell_(line);
}

// Every channel stops, and its effects go, before the run-on states they point to.
MixerDevice::~MixerDevice()
{
    if (!output_) return;
    output_->wake();
    Mix_HaltChannel(-1);
}

void MixerDevice::pause_output(bool paused)
{
    if (!output_) return;
    if (paused) {
        Mix_Pause(-1);
        output_->park();
    } else {
        output_->wake();
        Mix_Resume(-1);
    }
}

void MixerDevice::set_muted(bool muted)
{
    if (output_) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

MixerDevice::Sound* MixerDevice::sound(const std::string& file)
{
    if (!output_ || !is_plain_file_name(file)) return nullptr;
    auto it = sounds_.find(file);
    if (it == sounds_.end()) {
        Sound s;
        const std::filesystem::path path = folder_ / file;
        const Result<std::string> bytes = read_sound_file(path);
        if (!bytes) {
            say("cannot load sound " + bytes.error() + "; it stays silent");
        } else {
            // Decoded from memory: the chunk keeps a decoded copy of its own.
            s.chunk.reset(Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1));
            if (!s.chunk) say("cannot load sound " + path.string() + ": " + Mix_GetError() + "; it stays silent");
        }
        if (s.chunk) {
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

MixerDevice::RunOn* MixerDevice::run_on(const std::string& file, Sound& s)
{
    if (!s.run_on && options_.run_on.count(file) != 0) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // The effect reads the output's own samples: 16-bit ones only.
        if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels < 1) return nullptr;
        auto r = std::make_unique<RunOn>();
        r->channels = channels;
        r->length = static_cast<std::int64_t>(s.chunk->alen / (sizeof(Sint16) * static_cast<unsigned>(channels)));
        r->hold = std::int64_t{std::max(options_.run_on_ms, 0)} * rate / 1000;
        r->fade = std::max<std::int64_t>(std::int64_t{options_.run_on_fade_ms} * rate / 1000, 1);
        s.run_on = std::move(r);
    }
    return s.run_on.get();
}

bool MixerDevice::play(const std::string& file)
{
    Sound* s = sound(file);
    if (s == nullptr) return false;
    RunOn* r = run_on(file, *s);
    if (r != nullptr && Mix_Playing(s->channel) != 0 && r->in_tail()) {
        // Running on past the end of a pass: the next pass begins here, without a break.
        r->pass_end = r->mixed.load() + r->length;
        s->open = true;
        return true;
    }
    Mix_HaltChannel(s->channel);
    if (r != nullptr) {
        Mix_UnregisterAllEffects(s->channel);
        r->mixed = 0;
        r->pass_end = r->length;
        if (Mix_RegisterEffect(s->channel, &RunOn::mix, nullptr, r) == 0) return false;
    }
    if (Mix_PlayChannel(s->channel, s->chunk.get(), r != nullptr ? -1 : 0) < 0) return false;
    s->open = true;
    return true;
}

bool MixerDevice::close(const std::string& file)
{
    const auto it = sounds_.find(file);
    if (it == sounds_.end() || !it->second.open) return false;
    Sound& s = it->second;
    s.open = false;
    // A sound running on has already ended its pass; its tail fades out by itself, unless the
    // play that follows a close carries it on.
    if (s.run_on && Mix_Playing(s.channel) != 0 && s.run_on->in_tail()) return true;
    Mix_HaltChannel(s.channel);
    return true;
}

std::optional<bool> MixerDevice::playing(const std::string& file)
{
    Sound* s = sound(file);
    if (s == nullptr) return std::nullopt;
    if (Mix_Playing(s->channel) == 0) return false;
    if (const RunOn* r = s->run_on.get()) {
        if (r->tail_over()) Mix_HaltChannel(s->channel);  // faded out: stop mixing silence
        return !r->pass_over();
    }
    return true;
}

}  // namespace svc
