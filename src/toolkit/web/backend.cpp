#include "toolkit/web/backend.h"

#include "toolkit/web/page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tk::web {

namespace {

int rgb(Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }

int button_code(int page_button)
{
    switch (page_button) {
    case 0: return LeftButton;
    case 1: return MiddleButton;
    case 2: return RightButton;
    default: return 0;
    }
}

// An arrow, its tip at the point: row i is this many pixels wide (as the desktop draws it).
constexpr int pointer_rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 6, 4, 3, 2, 2};
constexpr int pointer_w = 11, pointer_h = 16;

}  // namespace

int font_px(const FontSpec& font) { return static_cast<int>(std::lround(font.points * 96.0 / 72.0)); }

WebBackend::WebBackend(Application& app) : app_(app), clock_(wall()) { app_.set_backend(this); }

WebBackend::~WebBackend()
{
    if (app_.backend() == this) app_.set_backend(nullptr);
    for (const auto& [bitmap, image] : images_) tarvik_page_forget_picture(image.id);
}

std::uint64_t WebBackend::wall() const
{
    const double now = tarvik_page_now();
    return now > 0 ? static_cast<std::uint64_t>(now) : 0;
}

std::int64_t WebBackend::clock() const { return game_time(wall()); }

std::int64_t WebBackend::game_time(std::uint64_t w) const { return clock_.at(w) * speed_; }

void WebBackend::set_input_feed(InputFeed* feed, int speed)
{
    feed_ = feed;
    speed_ = std::max(1, speed);
}

// ---------------------------------------------------------------- scenes

void WebBackend::form_shown(Form& f) { show_scene(f); }

void WebBackend::show_scene(Form& f)
{
    scene_ = &f;
    const FormDesign& d = f.design();
    tarvik_page_scene(d.client_width, d.client_height, &box_w_, &box_h_, &canvas_w_, &canvas_h_);
    resize(box_w_, box_h_, canvas_w_, canvas_h_);
}

void WebBackend::form_hidden(Form& f)
{
    if (&f == game_form_) set_paused(false);
    if (scene_ != &f) return;
    scene_ = nullptr;
    // Another window still up becomes the scene.
    for (Form* other : app_.forms())
        if (other->visible() && other != &f) show_scene(*other);
}

void WebBackend::resize(double box_w, double box_h, int canvas_w, int canvas_h)
{
    box_w_ = box_w;
    box_h_ = box_h;
    canvas_w_ = canvas_w;
    canvas_h_ = canvas_h;
    if (scene_) {
        const FormDesign& d = scene_->design();
        scale_.x = d.client_width > 0 ? static_cast<double>(canvas_w) / d.client_width : 1;
        scale_.y = d.client_height > 0 ? static_cast<double>(canvas_h) / d.client_height : 1;
        scene_->damage_all();
    }
    whole_ = true;
}

void WebBackend::when_no_window_left()
{
    if (app_.ended()) return;
    // With no window left the player has nothing to act on: the program is over.
    for (const Form* f : app_.forms())
        if (f->visible()) return;
    app_.end();
}

// ---------------------------------------------------------------- the clock

// When the timers have fallen behind by more than a stall may count, the game clock stands
// still for the rest: it is counted as if the game had been paused then.
void WebBackend::drop_stall(std::uint64_t w)
{
    if (clock_.paused()) return;
    const auto due = app_.next_due();
    if (!due) return;
    const std::int64_t late = game_time(w) - *due;
    if (late <= max_stall_ms) return;
    const auto excess = static_cast<std::uint64_t>((late - max_stall_ms + speed_ - 1) / speed_);
    clock_.pause(w - excess);
    clock_.resume(w);
}

void WebBackend::hold_clock()
{
    if (paused_ || hidden_)
        clock_.pause(wall());
    else
        clock_.resume(wall());
}

void WebBackend::set_paused(bool on)
{
    if (on == paused_) return;
    if (on) {
        if (!game_form_ || scene_ != game_form_ || !game_form_->visible() || app_.ended()) return;
        // Whatever was due before this moment has run; from here the game clock stands.
        if (!clock_.paused()) app_.advance_to(clock());
        if (app_.ended() || !game_form_->visible()) return;
    }
    paused_ = on;
    hold_clock();
    if (shell_) shell_->pause_changed(on);
    if (game_form_ && game_form_->visible()) game_form_->damage_all();  // the dimmed field, or the field again
}

void WebBackend::hidden(bool on)
{
    if (on == hidden_) return;
    if (on) {
        // Play waits for the player; any other scene only until the page shows again.
        if (!clock_.paused() && !app_.ended()) catch_up();
        set_paused(true);
    }
    hidden_ = on;
    hold_clock();
}

void WebBackend::pass_move(const sdl::MoveGate::Move& m)
{
    app_.mouse_move(*m.form, static_cast<float>(m.x), static_cast<float>(m.y), m.buttons);
}

void WebBackend::pass_held_move_due_by(std::int64_t t)
{
    const auto due = moves_.due();
    if (!due || *due > t) return;
    if (*due > app_.now()) app_.advance_to(*due);
    if (app_.ended()) return;
    if (const auto m = moves_.take(app_.now())) pass_move(*m);
}

// Ticks due by an input event's time run before it, and so does a move held back (none while
// the clock stands: a move held back waits for play to go on).
bool WebBackend::catch_up_to_event(double stamp, bool is_move)
{
    if (app_.ended()) return false;
    const std::uint64_t now = wall();
    drop_stall(now);
    const auto at_wall = stamp > 0 ? static_cast<std::uint64_t>(stamp) : 0;
    const std::int64_t at = clock_.event_time(at_wall, now) * speed_;
    const bool running = !clock_.paused();
    if (running) pass_held_move_due_by(at);
    if (!app_.ended() && at > app_.now()) app_.advance_to(at);
    if (!app_.ended() && running && !is_move)
        if (const auto m = moves_.take(app_.now())) pass_move(*m);
    return !app_.ended();
}

// The model brought up to the game clock: a move held back, a replay's input and the ticks,
// each at its own time.
void WebBackend::catch_up()
{
    const std::uint64_t w = wall();
    drop_stall(w);
    const std::int64_t now = game_time(w);
    pass_held_move_due_by(now);
    while (feed_ && !app_.ended()) {
        const auto t = feed_->next_at();
        if (!t || *t > now) break;
        if (*t > app_.now()) app_.advance_to(*t);
        if (!app_.ended()) feed_->give_next();
    }
    if (!app_.ended()) app_.advance_to(now);
}

void WebBackend::wake() {}

void WebBackend::schedule()
{
    if (app_.ended() || clock_.paused()) {
        tarvik_page_wake_in(-1);
        return;
    }
    // Until the next tick, the move held back or the replay's next input.
    std::optional<std::int64_t> due = app_.next_due();
    const auto sooner = [&due](std::optional<std::int64_t> t) {
        if (t && (!due || *t < *due)) due = t;
    };
    sooner(moves_.due());
    if (feed_) sooner(feed_->next_at());
    if (!due) {
        tarvik_page_wake_in(-1);
        return;
    }
    const std::int64_t wait = std::max<std::int64_t>(0, (*due - clock() + speed_ - 1) / speed_);
    tarvik_page_wake_in(static_cast<double>(wait));
}

void WebBackend::settle()
{
    if (!app_.ended() && !clock_.paused()) catch_up();
    when_no_window_left();
    redraw();
    schedule();
}

// ---------------------------------------------------------------- input

std::optional<sdl::PointF> WebBackend::field_point(double x, double y, bool clamp) const
{
    if (!scene_ || box_w_ <= 0 || box_h_ <= 0 || canvas_w_ <= 0 || canvas_h_ <= 0) return std::nullopt;
    const FormDesign& d = scene_->design();
    const sdl::Viewport v{d.client_width, d.client_height, canvas_w_, canvas_h_, {0, 0, canvas_w_, canvas_h_}};
    const auto px = static_cast<float>(x * canvas_w_ / box_w_);
    const auto py = static_cast<float>(y * canvas_h_ / box_h_);
    if (clamp) return sdl::to_logical_clamped(v, px, py);
    return sdl::to_logical(v, px, py);
}

void WebBackend::mouse(Mouse kind, int button, int held, double x, double y, double stamp)
{
    if (app_.ended()) return;
    const int code = kind == Mouse::Move ? 0 : button_code(button);
    if (kind != Mouse::Move && code == 0) return;
    if (feed_) {
        // A replay: the player's mouse reaches nothing; a press on the paused replay goes on with it.
        if (kind == Mouse::Down && paused_) set_paused(false);
        return;
    }
    switch (kind) {
    case Mouse::Down: {
        if (!catch_up_to_event(stamp, false)) return;
        // Told apart as the desktop does: a second left press soon after and near the first.
        int clicks = 1;
        if (code == LeftButton) {
            const bool near =
                std::abs(x - last_left_x_) <= double_click_px && std::abs(y - last_left_y_) <= double_click_px;
            clicks_ = stamp - last_left_at_ <= double_click_ms && near ? clicks_ + 1 : 1;
            last_left_at_ = stamp;
            last_left_x_ = x;
            last_left_y_ = y;
            clicks = clicks_;
        }
        if (paused_) {
            // A press on the paused field resumes play and goes no further, nor does its release.
            if (scene_ == game_form_) {
                swallowed_ |= code;
                if (code == LeftButton) clicks_ = 0;  // it does not count towards a double click
                set_paused(false);
            }
            return;
        }
        if (!scene_) return;
        const auto at = field_point(x, y, false);
        if (!at) return;
        pressed_ |= code;
        const bool twice = code == LeftButton && clicks >= 2 && clicks % 2 == 0;
        app_.mouse_down(*scene_, at->x, at->y, code, twice);  // whole field pixels, as every point here
        break;
    }
    case Mouse::Up: {
        if ((swallowed_ & code) != 0) {
            swallowed_ &= ~code;
            return;
        }
        if ((pressed_ & code) == 0) return;  // not pressed over the field
        pressed_ &= ~code;
        if (!catch_up_to_event(stamp, false) || paused_ || !scene_) return;
        const auto at = field_point(x, y, true);
        if (at) app_.mouse_up(*scene_, at->x, at->y, code);
        break;
    }
    case Mouse::Move: {
        if (!catch_up_to_event(stamp, true) || clock_.paused() || !scene_) return;
        const auto at = field_point(x, y, false);
        if (!at) return;
        // A button whose press resumed play is not held as far as the game knows.
        const sdl::MoveGate::Move m{scene_, static_cast<int>(at->x), static_cast<int>(at->y),
                                    held & ~swallowed_ & (LeftButton | RightButton | MiddleButton)};
        if (moves_.offer(m, app_.now())) pass_move(m);
        break;
    }
    }
    when_no_window_left();
}

bool WebBackend::key_time(double stamp) { return catch_up_to_event(stamp, false); }

void WebBackend::press_button(Form& f, CommandButton& b)
{
    if (app_.ended() || paused_) return;
    const RectF r = b.client_bounds();
    const auto x = std::floor(r.left + r.width / 2), y = std::floor(r.top + r.height / 2);
    app_.mouse_down(f, x, y, LeftButton);
    app_.mouse_up(f, x, y, LeftButton);
    when_no_window_left();
}

void WebBackend::show_pointer(Form& f, int x, int y)
{
    if (pointer_.form)
        pointer_.form->damage(
            RectF{static_cast<float>(pointer_.x), static_cast<float>(pointer_.y), pointer_w, pointer_h});
    pointer_ = {&f, x, y};
    f.damage(RectF{static_cast<float>(x), static_cast<float>(y), pointer_w, pointer_h});
}

// ---------------------------------------------------------------- drawing

sdl::IRect WebBackend::to_canvas(const RectF& r) const
{
    const auto x = static_cast<int>(std::lround(r.left * scale_.x));
    const auto y = static_cast<int>(std::lround(r.top * scale_.y));
    const int w = std::max(1, static_cast<int>(std::lround(r.width * scale_.x)));
    const int h = std::max(1, static_cast<int>(std::lround(r.height * scale_.y)));
    return {x, y, w, h};
}

void WebBackend::clip_to(const sdl::IRect& c) { tarvik_page_clip(c.x, c.y, c.w, c.h); }

int WebBackend::picture_id(const Picture& p)
{
    if (!p.bitmap || p.bitmap->width <= 0 || p.bitmap->height <= 0 || p.bitmap->argb.empty()) return 0;
    if (const auto it = images_.find(p.bitmap.get()); it != images_.end()) return it->second.id;
    const Bitmap& bm = *p.bitmap;
    std::vector<std::uint8_t> rgba(bm.argb.size() * 4);
    for (std::size_t i = 0; i < bm.argb.size(); ++i) {
        const std::uint32_t px = bm.argb[i];
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(px >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(px >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(px);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(px >> 24);
    }
    const int id = tarvik_page_picture(rgba.data(), bm.width, bm.height);
    images_.emplace(p.bitmap.get(), PageImage{p.bitmap, id});
    return id;
}

void WebBackend::redraw()
{
    std::vector<RectF> damage;
    for (Form* f : app_.forms()) {
        if (f == scene_ || !f->visible()) continue;
        bool all = false;
        f->take_damage(damage, all);  // only the scene is drawn
    }
    if (!scene_ || canvas_w_ <= 0 || canvas_h_ <= 0) return;
    damage.clear();
    bool all = false;
    const bool any = scene_->take_damage(damage, all);
    if (!any && !whole_) return;
    const FormDesign& d = scene_->design();
    const sdl::IRect field{0, 0, d.client_width, d.client_height};
    std::vector<sdl::IRect> rects;
    if (all || whole_) {
        rects.push_back(field);
    } else {
        for (const RectF& r : damage)
            sdl::add_dirty(rects, sdl::intersect(sdl::covering(r.left, r.top, r.width, r.height), field));
    }
    whole_ = false;
    const bool paused_here = paused_ && scene_ == game_form_;
    OverlayPicture over = shell_ ? shell_->overlay(*scene_, paused_here) : OverlayPicture{};
    if (paused_here) over.dim = true;
    for (const sdl::IRect& r : rects) draw(r, paused_here, over);
    if (!rects.empty()) ++stats_.frames;
}

void WebBackend::draw(const sdl::IRect& r, bool, const OverlayPicture& over)
{
    // The canvas pixels that field rectangle `r` touches, and a pixel more on each side: a
    // control is drawn at its corner rounded to the canvas's pixels.
    const int x0 = static_cast<int>(std::floor(r.x * scale_.x)) - 1;
    const int y0 = static_cast<int>(std::floor(r.y * scale_.y)) - 1;
    const int x1 = static_cast<int>(std::ceil(r.right() * scale_.x)) + 1;
    const int y1 = static_cast<int>(std::ceil(r.bottom() * scale_.y)) + 1;
    const sdl::IRect c = sdl::intersect({x0, y0, x1 - x0, y1 - y0}, {0, 0, canvas_w_, canvas_h_});
    if (c.empty()) return;
    // Every control that may reach those canvas pixels is drawn, clipped to them.
    const int margin = 2 + static_cast<int>(std::ceil(2.0 / std::min(scale_.x, scale_.y)));
    const sdl::IRect near{r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin};

    clip_to(c);
    tarvik_page_fill(c.x, c.y, c.w, c.h, rgb(scene_->design().back), 255);
    draw_list(scene_->controls(), near);
    if (pointer_.form == scene_) draw_pointer();
    if (!over.empty()) draw_overlay(over, near);
    tarvik_page_unclip();
    ++stats_.rects;
    stats_.pixels += static_cast<std::uint64_t>(r.area());
}

void WebBackend::draw_list(const std::vector<std::unique_ptr<Control>>& list, const sdl::IRect& near)
{
    for (const auto& c : list)
        if (c->visible()) draw_control(*c, near);
}

void WebBackend::draw_control(const Control& c, const sdl::IRect& near)
{
    const RectF b = c.client_bounds();
    if (sdl::intersect(sdl::covering(b.left, b.top, b.width, b.height), near).empty()) return;
    const sdl::IRect box = to_canvas(b);

    switch (c.kind()) {
    case Control::Kind::Image: {
        const auto& img = static_cast<const Image&>(c);
        const Picture& p = img.picture();
        // A stretched sprite shows at its own size, a natural-size one at the picture's.
        const sdl::IRect at =
            img.sizing() == Image::Sizing::Stretch
                ? box
                : to_canvas({b.left, b.top, static_cast<float>(p.width), static_cast<float>(p.height)});
        if (const int id = picture_id(p)) tarvik_page_draw_picture(id, at.x, at.y, at.w, at.h);
        break;
    }
    case Control::Kind::Label: {
        const auto& label = static_cast<const Label&>(c);
        if (label.caption().empty()) break;
        const FontSpec& f = label.font();
        tarvik_page_text(label.caption().c_str(), box.x, box.y, box.w,
                         static_cast<int>(std::lround(font_px(f) * scale_.y)), f.bold ? 1 : 0, rgb(label.colour()));
        break;
    }
    case Control::Kind::PictureBox: {
        const auto& pb = static_cast<const PictureBox&>(c);
        clip_to(box);
        tarvik_page_fill(box.x, box.y, box.w, box.h, rgb(pb.back_colour()), 255);
        const Picture& p = pb.picture();
        const sdl::IRect at = to_canvas({b.left, b.top, static_cast<float>(p.width), static_cast<float>(p.height)});
        if (const int id = picture_id(p)) tarvik_page_draw_picture(id, at.x, at.y, at.w, at.h);
        draw_list(c.children(), near);
        tarvik_page_unclip();
        break;
    }
    case Control::Kind::CommandButton: draw_button(static_cast<const CommandButton&>(c), box); break;
    }
}

void WebBackend::draw_button(const CommandButton& b, const sdl::IRect& box)
{
    // A classic raised button: light face, a white and grey bevel; sunken while pressed.
    static constexpr Rgb face{212, 208, 200}, light{255, 255, 255}, shadow{128, 128, 128}, dark{64, 64, 64};
    const bool down = b.pressed();
    const int t = std::max(1, static_cast<int>(std::lround(std::min(scale_.x, scale_.y))));
    tarvik_page_fill(box.x, box.y, box.w, box.h, rgb(face), 255);
    const auto frame = [&](const sdl::IRect& r, Rgb tl, Rgb br) {
        tarvik_page_fill(r.x, r.y, r.w, t, rgb(tl), 255);
        tarvik_page_fill(r.x, r.y, t, r.h, rgb(tl), 255);
        tarvik_page_fill(r.x, r.bottom() - t, r.w, t, rgb(br), 255);
        tarvik_page_fill(r.right() - t, r.y, t, r.h, rgb(br), 255);
    };
    if (box.w >= 4 * t && box.h >= 4 * t) {
        const sdl::IRect inner{box.x + t, box.y + t, box.w - 2 * t, box.h - 2 * t};
        if (down) {
            frame(box, dark, light);
            frame(inner, shadow, face);
        } else {
            frame(box, light, dark);
            frame(inner, face, shadow);
        }
    }
    const int px = static_cast<int>(std::lround(font_px(b.font()) * scale_.y));
    int w = 0, h = 0;
    tarvik_page_measure(b.caption().c_str(), px, b.font().bold ? 1 : 0, &w, &h);
    const int shift = down ? t : 0;
    tarvik_page_text(b.caption().c_str(), box.x + (box.w - w) / 2 + shift, box.y + (box.h - h) / 2 + shift,
                     box.w - 4 * t, px, b.font().bold ? 1 : 0, 0);
}

void WebBackend::draw_overlay(const OverlayPicture& over, const sdl::IRect&)
{
    if (over.dim) tarvik_page_fill(0, 0, canvas_w_, canvas_h_, 0, 128);
    for (const OverlayBand& band : over.bands) {
        const sdl::IRect at = to_canvas({0, static_cast<float>(band.top), 0, static_cast<float>(band.height)});
        tarvik_page_fill(0, at.y, canvas_w_, at.h, rgb(band.colour), band.alpha);
    }
    for (const OverlayLine& line : over.lines) {
        const int px = static_cast<int>(std::lround(font_px(line.font) * scale_.y));
        int w = 0, h = 0;
        tarvik_page_measure(line.text.c_str(), px, line.font.bold ? 1 : 0, &w, &h);
        tarvik_page_text(line.text.c_str(), (canvas_w_ - w) / 2, static_cast<int>(std::lround(line.top * scale_.y)),
                         canvas_w_, px, line.font.bold ? 1 : 0, rgb(line.colour));
    }
}

void WebBackend::draw_pointer()
{
    for (int row = 0; row < pointer_h; ++row) {
        // A black edge round a white arrow: the row's first and last pixels, and the rows where
        // the arrow's width steps in.
        const int width = pointer_rows[row];
        const int below = row + 1 < pointer_h ? pointer_rows[row + 1] : 0;
        const auto span = [&](int from, int to, int colour) {
            const sdl::IRect at = to_canvas({static_cast<float>(pointer_.x + from),
                                             static_cast<float>(pointer_.y + row), static_cast<float>(to - from), 1});
            tarvik_page_fill(at.x, at.y, at.w, at.h, colour, 255);
        };
        span(0, width, 0);
        if (width > 2) span(1, std::min(width - 1, std::max(1, below)), 0xFFFFFF);
    }
}

}  // namespace tk::web
