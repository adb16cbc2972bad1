#include "toolkit/host/notices.h"

namespace tk::host {

namespace {
// The game's own face, as its HUD is drawn: small for the marks, large for a notice.
const FontSpec small_font{"ＭＳ Ｐゴシック", 14, true};
const FontSpec large_font{"ＭＳ Ｐゴシック", 36, true};
constexpr Rgb white{255, 255, 255};
constexpr Rgb ink{0, 0, 0};
constexpr int box_alpha = 150;
constexpr int margin = 12;      // from the window's side
constexpr int foot = 6;         // from its foot
constexpr int small_line = 19;  // a small line's height, in pixels
constexpr int above_middle = 140;

OverlayLine mark(std::string text, int height, OverlayLine::Align align)
{
    return {std::move(text), small_font, white, height - foot - small_line, align, margin, ink, box_alpha};
}
}  // namespace

OverlayLine title_keys_line(int height)
{
    return mark("←/→ steer · Space bomb · P pause · F11 full screen · M sound", height, OverlayLine::Align::Centre);
}

OverlayLine replay_mark(int speed, int height)
{
    return mark("REPLAY ×" + std::to_string(speed) + " · Esc to stop", height, OverlayLine::Align::Left);
}

OverlayLine muted_mark(int height) { return mark("SOUND OFF", height, OverlayLine::Align::Right); }

OverlayLine sound_notice(bool muted, int height)
{
    // Above the pause line, which stands across the middle.
    const int top = height / 2 - above_middle;
    return {muted ? "SOUND OFF" : "SOUND ON", large_font, white, top, OverlayLine::Align::Centre, 0, ink, box_alpha};
}

}  // namespace tk::host
