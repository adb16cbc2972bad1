#include "toolkit/host/notices.h"

namespace tk::host {

namespace {
// The game's own face, as its HUD is drawn: small for the marks, large for a notice.
const FontSpec small_font{"ＭＳ Ｐゴシック", 14, true};
const FontSpec large_font{"ＭＳ Ｐゴシック", 36, true};
constexpr Rgb white{255, 255, 255};
constexpr Rgb ink{0, 0, 0};
constexpr int box_alpha = 150;
constexpr int margin = 12;
constexpr int small_line = 19;  // a small line's height, in pixels
constexpr int large_line = 48;

OverlayLine mark(std::string text, int height, OverlayLine::Align align)
{
    return {std::move(text), small_font, white, height - margin - small_line, align, margin, ink, box_alpha};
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
    return {muted ? "SOUND OFF" : "SOUND ON", large_font, white, (height - large_line) / 2,
            OverlayLine::Align::Centre,       0,          ink,   box_alpha};
}

}  // namespace tk::host
