/*
 * Implements the controls' geometry and how they report change to their window. Each setter
 * returns early when nothing changes; otherwise it reports the control's area before and after the
 * change, so both the uncovered and the newly covered pixels are drawn again. A child takes its
 * parent's window when adopted, and its client bounds add the corner of every ancestor. A label
 * measures its caption lazily with the application's text measurer, on the first read of its size
 * after the caption changes.
 */
#include "toolkit/controls.h"

#include "toolkit/application.h"
#include "toolkit/forms.h"

namespace tk {

Control::Control(Kind kind, std::string name, RectF bounds) : kind_(kind), name_(std::move(name)), bounds_(bounds) {}

void Control::attach(Form* f)
{
    form_ = f;
    // Children follow their parent, so a subtree built before it reaches a window is attached
    // whole.
    for (auto& c : children_) c->attach(f);
}

void Control::adopt(std::unique_ptr<Control> c)
{
    c->parent_ = this;
    // The child takes the parent's window now, possibly null; if the parent is attached later,
    // attach reaches the child through children_.
    c->attach(form_);
    children_.push_back(std::move(c));
}

RectF Control::client_bounds() const
{
    RectF r = bounds();
    // Example: a child at (5, 6) inside a picture box at (100, 40) starts at (105, 46) in client
    // coordinates.
    for (const Control* p = parent_; p; p = p->parent_) {
        r.left += p->left();
        r.top += p->top();
    }
    return r;
}

void Control::damage(const RectF& r) const
{
    if (form_) form_->damage(r);
}

void Control::damage_self() const
{
    // A hidden control, one with no window, or one in a window that is not tracking reports
    // nothing.
    if (visible_ && form_ && form_->tracking()) damage(client_bounds());
}

void Control::set_left(float v)
{
    if (v == bounds_.left) return;
    // Example: moving from left 10 to left 30 with width 20 reports 10 to 30, then 30 to 50.
    damage_self();
    bounds_.left = v;
    damage_self();
}

void Control::set_top(float v)
{
    if (v == bounds_.top) return;
    damage_self();
    bounds_.top = v;
    damage_self();
}

void Control::set_visible(bool v)
{
    if (v == visible_) return;
    // Hiding reports the area while it is still visible; the damage_self after it then reports
    // nothing. Showing reports only through the second call.
    if (visible_) damage_self();
    visible_ = v;
    damage_self();
}

void Control::set_size(float w, float h)
{
    if (w == bounds_.width && h == bounds_.height) return;
    damage_self();
    bounds_.width = w;
    bounds_.height = h;
    damage_self();
}

// ---------------------------------------------------------------- Image

Image::Image(std::string name, RectF bounds, Sizing sizing, bool visible)
    : Control(Kind::Image, std::move(name), bounds), sizing_(sizing)
{
    // form_ is still null here, so no damage is reported.
    set_visible(visible);
}

void Image::set_picture(const Picture& p)
{
    // Only bitmap and name are compared. A natural-size image is resized even when the picture
    // counts as the same, and set_size reports its own damage.
    const bool same = p.bitmap == picture_.bitmap && p.name == picture_.name;
    picture_ = p;
    if (sizing_ == Sizing::Natural) set_size(static_cast<float>(p.width), static_cast<float>(p.height));
    if (!same) damage_self();
}

// ---------------------------------------------------------------- Label

Label::Label(std::string name, RectF bounds, FontSpec font, Rgb colour)
    : Control(Kind::Label, std::move(name), bounds), font_(std::move(font)), colour_(colour)
{}

void Label::set_caption(std::string text)
{
    if (text == caption_) return;
    // The old text's area is cleared; the new size is worked out when it is asked for.
    damage_self();
    caption_ = std::move(text);
    // In a tracking window the next damage_self reads width() through client_bounds, so the new
    // text is measured at once; otherwise measuring waits for the next read.
    fitted_ = false;
    damage_self();
}

void Label::fit() const
{
    // fitted_ starts true, so a label keeps its design size until its first set_caption.
    if (fitted_) return;
    const TextMeasurer* m = form() ? form()->app().text_measurer() : nullptr;
    // Without a measurer the size stays as it was. A text that cannot be measured throws, here
    // and at every later read.
    const auto s = m ? m->measure(font_, caption_) : TextMeasurer::Size{};
    fitted_ = true;
    if (!m) return;
    // fitted_ is already true here, so the damage_self calls inside set_size read width() without
    // measuring again.
    auto& self = const_cast<Label&>(*this);
    self.Control::set_size(static_cast<float>(s.width), static_cast<float>(s.height));
}

float Label::width() const
{
    fit();
    return Control::width();
}

float Label::height() const
{
    fit();
    return Control::height();
}

// ---------------------------------------------------------------- PictureBox, CommandButton

PictureBox::PictureBox(std::string name, RectF bounds, Rgb back)
    : Control(Kind::PictureBox, std::move(name), bounds), back_(back)
{}

void PictureBox::set_picture(const Picture& p)
{
    picture_ = p;
    // Unlike Image::set_picture, damage is reported on every call, even for the same picture.
    damage_self();
}

CommandButton::CommandButton(std::string name, RectF bounds, std::string caption, FontSpec font)
    : Control(Kind::CommandButton, std::move(name), bounds), caption_(std::move(caption)), font_(std::move(font))
{}

void CommandButton::set_pressed(bool p)
{
    if (p == pressed_) return;
    pressed_ = p;
    damage_self();
}

}  // namespace tk
