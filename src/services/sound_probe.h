// How long a sound file plays, for the virtual sound device of the headless driver.
#pragma once

#include <filesystem>
#include <optional>

namespace svc {

// The decoded length of a sound file in ms, not rounded: frames × 1000 / sample rate.
// nullopt for a missing or undecodable file, and for one that is not a regular file or is larger
// than kMaxSoundFileBytes (see sound_file.h): that one is not read, and one line on stderr says why.
//  - WAV files are decoded at their own rate with SDL alone; no audio device is touched.
//  - Other formats (MP3) are decoded by SDL_mixer at the mixer's rate: through the mixer if it is
//    open already, otherwise through a mixer opened just for this call on SDL's "dummy" audio
//    driver at 44100 Hz (the rate of the game's sounds) and closed again afterwards.
// Each call decodes the file afresh: callers keep the answer (VirtualDevice asks once per file).
std::optional<double> sound_length_ms(const std::filesystem::path& path);

}  // namespace svc
