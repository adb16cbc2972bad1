#include "toolkit/web/backend.h"

#include "toolkit/host/button.h"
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

std::uint64_t page_wall()
{
    const double now = tarvik_page_now();
    return now > 0 ? static_cast<std::uint64_t>(now) : 0;
}

}  // namespace

int font_px(const FontSpec& font) { return static_cast<int>(std::lround(font.points * 96.0 / 72.0)); }

WebBackend::WebBackend() : driver_(page_wall) {}

WebBackend::~WebBackend() { detach(); }

void WebBackend::attach(Application& app)
{
    detach();
    app_ = &app;
    app.set_backend(this);
    driver_.attach(app);
    paused_ = false;
    key_mouse_.forget_all();
    overlay_change_.reset();
    pressed_ = swallowed_ = clicks_ = 0;
    last_left_at_ = -1e9;
    whole_ = true;
    hold_clock();  // a page hidden now holds the new game's clock too
}

void WebBackend::detach()
{
    if (!app_) return;
    if (app_->backend() == this) app_->set_backend(nullptr);
    scene_ = nullptr;
    game_form_ = nullptr;
    shell_ = nullptr;
    pointer_.clear();
    key_mouse_.forget_all();
    overlay_change_.reset();
    // The next game loads its pictures afresh.
    for (const auto& [bitmap, image] : images_) tarvik_page_forget_picture(image.id);
    images_.clear();
    app_ = nullptr;
    tarvik_page_wake_in(-1);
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
    for (Form* other : app_->forms())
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
        scale_x_ = d.client_width > 0 ? static_cast<double>(canvas_w) / d.client_width : 1;
        scale_y_ = d.client_height > 0 ? static_cast<double>(canvas_h) / d.client_height : 1;
        scene_->damage_all();
    }
    whole_ = true;
}

void WebBackend::when_no_window_left()
{
    if (!app_ || app_->ended()) return;
    // With no window left the player has nothing to act on: the program is over.
    for (const Form* f : app_->forms())
        if (f->visible()) return;
    app_->end();
}

// ---------------------------------------------------------------- pausing

void WebBackend::hold_clock()
{
    if (paused_ || hidden_)
        driver_.stop_clock();
    else
        driver_.start_clock();
}

void WebBackend::set_paused(bool on)
{
    if (!app_ || on == paused_) return;
    if (on) {
        if (!game_form_ || scene_ != game_form_ || !game_form_->visible() || app_->ended()) return;
        // Whatever was due before this moment has run; from here the game clock stands.
        if (!driver_.paused()) driver_.advance_to_now();
        if (app_->ended() || !game_form_->visible()) return;
    }
    paused_ = on;
    hold_clock();
    if (shell_) shell_->pause_changed(on);
    if (game_form_ && game_form_->visible()) game_form_->damage_all();  // the dimmed field, or the field again
}

void WebBackend::hidden(bool on)
{
    if (!app_ || on == hidden_) return;
    if (on) {
        // Play waits for the player; any other scene only until the page shows again.
        if (!driver_.paused() && !app_->ended()) driver_.catch_up();
        set_paused(true);
    }
    hidden_ = on;
    hold_clock();
}

void WebBackend::blurred()
{
    // As the desktop's game window does when it loses the focus: play waits for the player.
    if (app_ && !app_->ended()) set_paused(true);
}

void WebBackend::toggle_fullscreen(Form& window)
{
    if (&window == game_form_) tarvik_page_fullscreen();
}

bool WebBackend::press_button(Form& window)
{
    if (!app_) return false;
    const bool has = host::press_keyboard_button(*app_, window);
    when_no_window_left();
    return has;
}

// ---------------------------------------------------------------- the clock

void WebBackend::schedule()
{
    if (!app_ || app_->ended()) {
        tarvik_page_wake_in(-1);
        return;
    }
    auto wait = driver_.wait_ms();
    if (overlay_change_) {
        // A notice going: the scene is drawn again then.
        const std::uint64_t wall = driver_.wall();
        const auto until = static_cast<std::int64_t>(*overlay_change_ > wall ? *overlay_change_ - wall : 0);
        if (!wait || until < *wait) wait = until;
    }
    tarvik_page_wake_in(wait ? static_cast<double>(*wait) : -1);
}

void WebBackend::settle()
{
    if (!app_) return;
    if (!app_->ended()) driver_.catch_up();
    when_no_window_left();
    const std::uint64_t wall = driver_.wall();
    if (overlay_change_ && *overlay_change_ <= wall && scene_) scene_->damage_all();
    redraw();
    overlay_change_ = shell_ ? shell_->overlay_changes_at(wall) : std::nullopt;
    schedule();
}

// ---------------------------------------------------------------- input

void WebBackend::before_input(double stamp, bool is_move)
{
    const std::uint64_t now = driver_.wall();
    driver_.before_input(stamp > 0 ? std::min(static_cast<std::uint64_t>(stamp), now) : 0, now, is_move);
}

std::optional<host::PointF> WebBackend::field_point(double x, double y, bool clamp) const
{
    if (!scene_ || box_w_ <= 0 || box_h_ <= 0 || canvas_w_ <= 0 || canvas_h_ <= 0) return std::nullopt;
    const FormDesign& d = scene_->design();
    // The canvas's box shows exactly the scene: no letterbox inside it.
    const host::Viewport v{d.client_width, d.client_height, canvas_w_, canvas_h_, {0, 0, canvas_w_, canvas_h_}};
    const host::PointF p =
        host::to_drawable(v, static_cast<float>(x), static_cast<float>(y), static_cast<int>(std::lround(box_w_)),
                          static_cast<int>(std::lround(box_h_)));
    if (clamp) return host::to_logical_clamped(v, p.x, p.y);
    return host::to_logical(v, p.x, p.y);
}

void WebBackend::mouse(Mouse kind, int button, int held, double x, double y, double stamp)
{
    if (!app_ || app_->ended()) return;
    const int code = kind == Mouse::Move ? 0 : button_code(button);
    if (kind != Mouse::Move && code == 0) return;
    if (replaying()) {
        // A replay: the player's mouse reaches nothing; a press on the paused replay goes on with it.
        if (kind == Mouse::Down && paused_) set_paused(false);
        return;
    }
    switch (kind) {
    case Mouse::Down: {
        before_input(stamp, false);
        if (app_->ended()) return;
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
        app_->mouse_down(*scene_, at->x, at->y, code, twice);  // whole field pixels, as every point here
        break;
    }
    case Mouse::Up: {
        if ((swallowed_ & code) != 0) {
            swallowed_ &= ~code;
            return;
        }
        if ((pressed_ & code) == 0) return;  // not pressed over the field
        pressed_ &= ~code;
        before_input(stamp, false);
        if (app_->ended() || paused_ || !scene_) return;
        const auto at = field_point(x, y, true);
        if (at) app_->mouse_up(*scene_, at->x, at->y, code);
        break;
    }
    case Mouse::Move: {
        before_input(stamp, true);
        if (app_->ended() || driver_.paused() || !scene_) return;
        const auto at = field_point(x, y, false);
        if (!at) return;
        // A button whose press resumed play is not held as far as the game knows.
        driver_.move({scene_, static_cast<int>(at->x), static_cast<int>(at->y),
                      held & ~swallowed_ & (LeftButton | RightButton | MiddleButton)});
        break;
    }
    }
    when_no_window_left();
}

void WebBackend::key(const host::KeyPress& key, double stamp)
{
    if (!app_ || app_->ended()) return;
    before_input(stamp, false);
    if (app_->ended() || !scene_ || !shell_) return;
    shell_->key_pressed(*this, *scene_, key);
    when_no_window_left();
}

void WebBackend::key_up(const std::string& name, double stamp)
{
    if (!app_ || app_->ended() || !key_mouse_.holds(name)) return;
    // The release comes after the ticks due by its time, as a mouse button's does.
    before_input(stamp, false);
    if (app_->ended()) return;
    if (paused_)
        key_mouse_.forget(name);  // lost, as a mouse button's release while paused is
    else
        key_mouse_.release(name);
    when_no_window_left();
}

std::vector<host::KeyChange> WebBackend::pads(const host::PadState& now, double stamp)
{
    auto changes = pad_keys_.update(now);
    for (const host::KeyChange& k : changes) {
        if (!app_ || app_->ended()) break;
        if (k.down)
            key(host::KeyPress{k.name}, stamp);
        else
            key_up(k.name, stamp);
    }
    return changes;
}

bool WebBackend::press_on_background(Form& window, int button, const std::string& key)
{
    // The model stands at the key's time (key() brought it there): the point is picked from the
    // controls as the press finds them.
    if (!app_ || replaying() || paused_ || app_->ended() || !window.visible()) return false;
    return key_mouse_.press_on_background(window, button, key);
}

bool WebBackend::click(Control& target)
{
    if (!app_ || replaying() || paused_ || app_->ended()) return false;
    return host::KeyMouse::click(target);
}

// ---------------------------------------------------------------- drawing

host::IRect WebBackend::to_canvas(const RectF& r) const
{
    const auto x = static_cast<int>(std::lround(r.left * scale_x_));
    const auto y = static_cast<int>(std::lround(r.top * scale_y_));
    const int w = std::max(1, static_cast<int>(std::lround(r.width * scale_x_)));
    const int h = std::max(1, static_cast<int>(std::lround(r.height * scale_y_)));
    return {x, y, w, h};
}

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
    for (Form* f : app_->forms()) {
        if (f == scene_ || !f->visible()) continue;
        bool all = false;
        damage_.clear();
        f->take_damage(damage_, all);  // only the scene is drawn
    }
    if (!scene_ || canvas_w_ <= 0 || canvas_h_ <= 0) return;
    damage_.clear();
    bool all = false;
    const bool any = scene_->take_damage(damage_, all);
    if (!any && !whole_) return;
    const FormDesign& d = scene_->design();
    const host::IRect field{0, 0, d.client_width, d.client_height};
    rects_.clear();
    if (all || whole_) {
        rects_.push_back(field);
    } else {
        for (const RectF& r : damage_)
            host::add_dirty(rects_, host::intersect(host::covering(r.left, r.top, r.width, r.height), field));
    }
    whole_ = false;
    const bool paused_here = paused_ && scene_ == game_form_;
    host::OverlayPicture over = shell_ ? shell_->overlay(*scene_, paused_here) : host::OverlayPicture{};
    if (paused_here) over.dim = true;
    for (const host::IRect& r : rects_) draw(r, over);
    if (!rects_.empty()) ++stats_.frames;
}

void WebBackend::draw(const host::IRect& r, const host::OverlayPicture& over)
{
    // The canvas pixels that field rectangle `r` touches, and a pixel more on each side: a
    // control is drawn at its corner rounded to the canvas's pixels.
    const int x0 = static_cast<int>(std::floor(r.x * scale_x_)) - 1;
    const int y0 = static_cast<int>(std::floor(r.y * scale_y_)) - 1;
    const int x1 = static_cast<int>(std::ceil(r.right() * scale_x_)) + 1;
    const int y1 = static_cast<int>(std::ceil(r.bottom() * scale_y_)) + 1;
    const host::IRect c = host::intersect({x0, y0, x1 - x0, y1 - y0}, {0, 0, canvas_w_, canvas_h_});
    if (c.empty()) return;
    // Every control that may reach those canvas pixels is drawn, clipped to them.
    const int margin = 2 + static_cast<int>(std::ceil(2.0 / std::min(scale_x_, scale_y_)));
    const host::IRect near{r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin};

    tarvik_page_clip(c.x, c.y, c.w, c.h);
    tarvik_page_fill(c.x, c.y, c.w, c.h, rgb(scene_->design().back), 255);
    draw_list(scene_->controls(), near);
    if (pointer_.form() == scene_) draw_pointer();
    if (!over.empty()) draw_overlay(over);
    tarvik_page_unclip();
    ++stats_.rects;
    stats_.pixels += static_cast<std::uint64_t>(r.area());
}

void WebBackend::draw_list(const std::vector<std::unique_ptr<Control>>& list, const host::IRect& near)
{
    for (const auto& c : list)
        if (c->visible()) draw_control(*c, near);
}

void WebBackend::draw_control(const Control& c, const host::IRect& near)
{
    const RectF b = c.client_bounds();
    if (host::intersect(host::covering(b.left, b.top, b.width, b.height), near).empty()) return;
    const host::IRect box = to_canvas(b);

    switch (c.kind()) {
    case Control::Kind::Image: {
        const auto& img = static_cast<const Image&>(c);
        const Picture& p = img.picture();
        // A stretched sprite shows at its own size, a natural-size one at the picture's.
        const host::IRect at =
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
                         static_cast<int>(std::lround(font_px(f) * scale_y_)), f.bold ? 1 : 0, rgb(label.colour()));
        break;
    }
    case Control::Kind::PictureBox: {
        const auto& pb = static_cast<const PictureBox&>(c);
        tarvik_page_clip(box.x, box.y, box.w, box.h);
        tarvik_page_fill(box.x, box.y, box.w, box.h, rgb(pb.back_colour()), 255);
        const Picture& p = pb.picture();
        const host::IRect at = to_canvas({b.left, b.top, static_cast<float>(p.width), static_cast<float>(p.height)});
        if (const int id = picture_id(p)) tarvik_page_draw_picture(id, at.x, at.y, at.w, at.h);
        draw_list(c.children(), near);
        tarvik_page_unclip();
        break;
    }
    case Control::Kind::CommandButton: draw_button(static_cast<const CommandButton&>(c), box); break;
    }
}

void WebBackend::draw_button(const CommandButton& b, const host::IRect& box)
{
    // A classic raised button: light face, a white and grey bevel; sunken while pressed.
    static constexpr Rgb face{212, 208, 200}, light{255, 255, 255}, shadow{128, 128, 128}, dark{64, 64, 64};
    const bool down = b.pressed();
    const int t = std::max(1, static_cast<int>(std::lround(std::min(scale_x_, scale_y_))));
    tarvik_page_fill(box.x, box.y, box.w, box.h, rgb(face), 255);
    const auto frame = [&](const host::IRect& r, Rgb tl, Rgb br) {
        tarvik_page_fill(r.x, r.y, r.w, t, rgb(tl), 255);
        tarvik_page_fill(r.x, r.y, t, r.h, rgb(tl), 255);
        tarvik_page_fill(r.x, r.bottom() - t, r.w, t, rgb(br), 255);
        tarvik_page_fill(r.right() - t, r.y, t, r.h, rgb(br), 255);
    };
    if (box.w >= 4 * t && box.h >= 4 * t) {
        const host::IRect inner{box.x + t, box.y + t, box.w - 2 * t, box.h - 2 * t};
        if (down) {
            frame(box, dark, light);
            frame(inner, shadow, face);
        } else {
            frame(box, light, dark);
            frame(inner, face, shadow);
        }
    }
    const int px = static_cast<int>(std::lround(font_px(b.font()) * scale_y_));
    int w = 0, h = 0;
    tarvik_page_measure(b.caption().c_str(), px, b.font().bold ? 1 : 0, &w, &h);
    const int shift = down ? t : 0;
    tarvik_page_text(b.caption().c_str(), box.x + (box.w - w) / 2 + shift, box.y + (box.h - h) / 2 + shift,
                     box.w - 4 * t, px, b.font().bold ? 1 : 0, 0);
}

void WebBackend::draw_overlay(const host::OverlayPicture& over)
{
    if (over.dim) tarvik_page_fill(0, 0, canvas_w_, canvas_h_, 0, 128);
    // A band's edges rounded to the canvas's pixels each, so that bands that meet in the field
    // meet on the canvas, neither overlapping (twice as dark) nor apart.
    const auto edge = [](int v, double scale) { return static_cast<int>(std::lround(v * scale)); };
    for (const host::OverlayBand& band : over.bands) {
        const int y0 = edge(band.top, scale_y_), y1 = edge(band.top + band.height, scale_y_);
        // A width of 0 is the whole width.
        const int x0 = band.width > 0 ? edge(band.left, scale_x_) : 0;
        const int x1 = band.width > 0 ? edge(band.left + band.width, scale_x_) : canvas_w_;
        tarvik_page_fill(x0, y0, x1 - x0, y1 - y0, rgb(band.colour), band.alpha);
    }
    for (const host::OverlayLine& line : over.lines) {
        const int px = static_cast<int>(std::lround(font_px(line.font) * scale_y_));
        int w = 0, h = 0;
        tarvik_page_measure(line.text.c_str(), px, line.font.bold ? 1 : 0, &w, &h);
        const int margin = static_cast<int>(std::lround(line.margin * scale_x_));
        int x = (canvas_w_ - w) / 2;
        if (line.align == host::OverlayLine::Align::Left) x = margin;
        if (line.align == host::OverlayLine::Align::Right) x = canvas_w_ - margin - w;
        const int y = static_cast<int>(std::lround(line.top * scale_y_));
        if (line.box_alpha > 0) {
            // A few pixels round the text, as the desktop draws it.
            const int pad_x = static_cast<int>(std::lround(6 * scale_x_));
            const int pad_y = static_cast<int>(std::lround(2 * scale_y_));
            tarvik_page_fill(x - pad_x, y - pad_y, w + 2 * pad_x, h + 2 * pad_y, rgb(line.box),
                             std::clamp(line.box_alpha, 0, 255));
        }
        tarvik_page_text(line.text.c_str(), x, y, canvas_w_, px, line.font.bold ? 1 : 0, rgb(line.colour));
    }
}

void WebBackend::draw_pointer()
{
    // A black edge round a white arrow, its tip at the recorded point.
    for (const host::ReplayPointer::Span& s : host::ReplayPointer::spans()) {
        const host::IRect at =
            to_canvas({static_cast<float>(pointer_.x() + s.from), static_cast<float>(pointer_.y() + s.row),
                       static_cast<float>(s.to - s.from), 1});
        tarvik_page_fill(at.x, at.y, at.w, at.h, s.white ? 0xFFFFFF : 0, 255);
    }
}

}  // namespace tk::web
