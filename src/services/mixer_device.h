// The real sound device: SDL_mixer, one mixing channel per sound file, so that sounds never cut
// each other (a bomb does not silence the engine). Commands run on the caller's thread and return
// at once; only the mixing runs on SDL's audio thread.
//
// Without an audio device the game runs silent: the player is told once at start-up, then every
// play answers false and every status query nullopt. A sound file that is missing or cannot be
// decoded stays silent too, told at most once; so does anything that is not a regular file, or
// larger than kMaxSoundFileBytes (see sound_file.h), which is not even read. The device prints
// nothing itself: what the player is to be told goes, one line at a time, to the `tell` it is
// given (the program's svc::note).
//
// The engine drone is played again by the game's watchdog only at its first status query after a
// pass has ended, up to 100 ms late. So that no gap is heard, a sound named in `run_on` plays
// looped: its status answers "stopped" at the end of each pass all the same, but its output runs on
// into the next pass, and a play that comes while it runs on carries on from where the output is
// (the file's end meets its start, so a pass boundary is never heard). A play at any other moment
// starts from the beginning, as for every sound; without a play the run-on fades out.
//
// One MixerDevice at a time per process: SDL_mixer's channels and output are process-wide.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "services/media.h"

struct Mix_Chunk;

namespace svc {

class MixerDevice final : public MediaDevice {
public:
    struct Options {
        // Loudness per file name, in per cent of full scale, so that all sounds at once do not clip:
        // the engine drones quietly under the effects.
        std::map<std::string, int> volume_percent{{"prop-plane.wav", 60}};
        int default_volume_percent = 90;
        int chunk_frames = 1024;  // output buffer; smaller starts effects sooner
        // Sounds the game plays again the moment a pass has ended; their output runs on past the
        // end of a pass at full level for `run_on_ms`, then fades to silence over `run_on_fade_ms`.
        std::set<std::string> run_on{"prop-plane.wav"};
        int run_on_ms = 200;
        int run_on_fade_ms = 50;
    };

    // One line for the player ("no audio device (...); playing silent").
    using Tell = std::function<void(std::string_view)>;

    // Sounds are looked up in `folder` by their bare file names; `tell` hears what the player is
    // to be told (nothing is told without one).
    explicit MixerDevice(std::filesystem::path folder, Tell tell = {});
    MixerDevice(std::filesystem::path folder, Options options, Tell tell = {});
    ~MixerDevice() override;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    // Whether an audio device was opened.
    bool has_audio() const { return static_cast<bool>(output_); }

    // Halts the file's channel and starts it again from the beginning; a run-on sound that is
    // running on goes on instead.
    bool play(const std::string& file) override;
    // Halts the file's channel and forgets the play; false if it was not open (never played, or
    // closed since). A run-on sound that is running on is left to fade out, unless a play follows.
    bool close(const std::string& file) override;
    // Whether the file's current pass is sounding; nullopt without a device or for an unloadable
    // file.
    std::optional<bool> playing(const std::string& file) override;

    // Play paused (true) or going on (false): every sound stops where it is and goes on from
    // there, and while paused the mixing thread sleeps (no CPU). Commands still work meanwhile.
    void pause_output(bool paused);
    // Sound off (true) or on again: the output is silent, while the sounds play on unheard and
    // answer their status as ever.
    void set_muted(bool muted);

private:
    struct ChunkFree {
        void operator()(Mix_Chunk* c) const;
    };
    // Where the mixing thread is in a run-on sound's passes.
    struct RunOn;
    struct Sound {
        std::unique_ptr<Mix_Chunk, ChunkFree> chunk;  // null: could not be loaded
        int channel = -1;
        bool open = false;              // played and not closed since
        std::unique_ptr<RunOn> run_on;  // set at the first play of a run-on sound
    };
    // The audio subsystem, the decoders and the opened output, released in reverse order.
    class Output;

    // The file's sound, loading it on first use; null if it cannot be loaded.
    Sound* sound(const std::string& file);
    // The sound's run-on state, made at its first play; null for a sound that does not run on.
    RunOn* run_on(const std::string& file, Sound& s);

    void say(const std::string& line) const;

    std::filesystem::path folder_;
    Options options_;
    Tell tell_;
    std::unique_ptr<Output> output_;
    std::map<std::string, Sound> sounds_;  // declared last: chunks go before the output closes
    int channels_used_ = 0;
};

}  // namespace svc
