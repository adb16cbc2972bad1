/*
 * Passes each sound request to the page's tarvik_page_sound_* functions by file name and turns
 * their integer answers into the device's results. An answer of 1 means done or playing, and a
 * negative status means the page cannot tell.
 */
#include "toolkit/web/sound_device.h"

#include "toolkit/web/page.h"

namespace tk::web {

bool PageSoundDevice::play(const std::string& file) { return tarvik_page_sound_play(file.c_str()) == 1; }

bool PageSoundDevice::close(const std::string& file) { return tarvik_page_sound_close(file.c_str()) == 1; }

std::optional<bool> PageSoundDevice::playing(const std::string& file)
{
    const int status = tarvik_page_sound_status(file.c_str());
    if (status < 0) return std::nullopt;
    return status == 1;
}

void PageSoundDevice::pause_output(bool paused) { tarvik_page_sound_pause(paused ? 1 : 0); }

void PageSoundDevice::set_muted(bool muted) { tarvik_page_sound_mute(muted ? 1 : 0); }

}  // namespace tk::web
