// What every host draws over the windows to tell the player how things stand, beside the game's
// own controls (host/overlay_picture.h): the keys on the title window, a replay's mark, the sound
// turned off or on again, and a mark while it is off. The same texts, places and timings in every
// host; none of it is a control, and the game never sees it.
#pragma once

#include "toolkit/host/overlay_picture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tk::host {

// The keys, in one small line along the foot of the title window (`height` high).
OverlayLine title_keys_line(int height);
// "REPLAY ×N · Esc to stop" in the bottom-left corner of a window `height` high.
OverlayLine replay_mark(int speed, int height);
// A small mark in the bottom-right corner while the sound is off.
OverlayLine muted_mark(int height);
// "SOUND OFF" (or "SOUND ON") across the middle of a window `height` high, for a moment after the
// player turns the sound off (or on again).
OverlayLine sound_notice(bool muted, int height);

// How long the sound's notice stays up.
inline constexpr std::uint64_t sound_notice_ms = 1500;

// Something shown for a while on the wall clock.
class Notice {
public:
    explicit Notice(std::uint64_t length_ms) : length_(length_ms) {}
    void show(std::uint64_t wall) { until_ = wall + length_; }
    void clear() { until_.reset(); }
    bool shown(std::uint64_t wall) const { return until_ && wall < *until_; }
    // When it goes, while it is up.
    std::optional<std::uint64_t> ends_at(std::uint64_t wall) const { return shown(wall) ? until_ : std::nullopt; }

private:
    std::uint64_t length_;
    std::optional<std::uint64_t> until_;
};

}  // namespace tk::host
