// How long a sound file plays, for the virtual sound device of the headless driver: as long as the
// game's SDL_mixer device plays it, found without SDL and without an audio device.
#pragma once

#include <filesystem>
#include <string_view>

#include "services/result.h"

namespace svc {

// The length of a sound in ms, not rounded: frames × 1000 / sample rate. The file is read as
// read_sound_file reads it (regular files of at most kMaxSoundFileBytes, opened without blocking),
// then measured from its bytes:
//  - WAV ("RIFF" ... "WAVE"): from its header, as SDL reads one: the first fmt chunk and the first
//    data chunk within the RIFF size; PCM of 8, 16, 24 or 32 bits, 32-bit float, A-law and µ-law;
//    the data chunk's length, cut short where the file ends, in whole blocks. Compressed WAVs
//    (ADPCM) and anything SDL refuses are not measured.
//  - MP3 (an ID3 tag or an MPEG audio frame header first): decoded with libmpg123 as SDL_mixer
//    decodes it (gapless, to the end or to the first error), counting the samples at the file's
//    own rate.
//  - Anything else is not measured.
// The game's own sounds (WAV and MP3 at 44100 Hz) measure exactly as SDL_mixer's decode gave them.
// A failure says which file and why ("PATH: not a regular file", "PATH: not a WAV or MP3 sound").
Result<double> sound_length_ms(const std::filesystem::path& path);

// The same from the file's bytes; `name` goes into a failure's message.
Result<double> sound_length_ms(std::string_view bytes, const std::string& name);

}  // namespace svc
