// The sound device of the browser: the page plays the game's own sound files through Web Audio
// (see page.js), one voice per file, so that sounds never cut each other. The page has fetched
// and decoded every file before the game starts; a file it could not fetch or decode, or a page
// with no audio at all, cannot play: every play answers false and every status query nullopt,
// and the game goes on silent for it.
//
// The engine drone is played again by the game's watchdog only at its first status query after
// a pass has ended, up to 100 ms late. So that no gap is heard, the page plays it looped: its
// status answers "stopped" at the end of each pass all the same, but the sound runs on into the
// next pass, and a play that comes while it runs on carries on from there. Without a play it
// fades out (as the desktop's mixer device does).
//
// Sound starts at the player's first gesture, as browsers require: the page resumes its audio
// then. While play is paused the page's audio clock stands, so every sound waits where it is.
#pragma once

#include "services/media.h"

namespace tk::web {

class PageSoundDevice final : public svc::MediaDevice {
public:
    bool play(const std::string& file) override;
    bool close(const std::string& file) override;
    std::optional<bool> playing(const std::string& file) override;

    // Play paused (true) or going on.
    void pause_output(bool paused);
    // Sound off (true) or on again: silent, while the sounds play on unheard.
    void set_muted(bool muted);
};

}  // namespace tk::web
