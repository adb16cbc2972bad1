// The controls of a window: sprites, labels, picture boxes and buttons.
//
// - Label: its size follows its text (one line), its corner stays.
// - Image: a stretched image keeps its size; a natural-size image takes the size of
//   every picture it is given.
// - A control that changes tells its window what must be drawn again (see forms.h).
#pragma once

#include "toolkit/appearance.h"
#include "toolkit/events.h"
#include "toolkit/picture.h"

#include <memory>
#include <string>
#include <vector>

namespace tk {

class Form;

class Control {
public:
    enum class Kind { Image, Label, PictureBox, CommandButton };

    Control(Kind kind, std::string name, RectF bounds);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    float left() const { return bounds_.left; }
    float top() const { return bounds_.top; }
    virtual float width() const { return bounds_.width; }
    virtual float height() const { return bounds_.height; }
    void set_left(float v);
    void set_top(float v);
    bool visible() const { return visible_; }
    void set_visible(bool v);

    RectF bounds() const { return {left(), top(), width(), height()}; }
    // Bounds in the window's client coordinates (children of a picture box are offset).
    RectF client_bounds() const;

    Control* parent() const { return parent_; }
    Form* form() const { return form_; }
    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
    template <class T, class... A>
    T& add_child(A&&... a)
    {
        auto c = std::make_unique<T>(std::forward<A>(a)...);
        T& ref = *c;
        adopt(std::move(c));
        return ref;
    }

    // Events; an empty handler means the control takes the event and does nothing.
    MouseHandler on_mouse_down, on_mouse_up, on_mouse_move;
    Handler on_click;
    Handler on_double_click;

protected:
    // Tells the window that what lies in `r` (client coordinates) must be drawn again.
    void damage(const RectF& r) const;
    void damage_self() const;
    void set_size(float w, float h);

private:
    friend class Form;
    void adopt(std::unique_ptr<Control> c);
    void attach(Form* f);

    Kind kind_;
    std::string name_;
    RectF bounds_;
    bool visible_ = true;
    Control* parent_ = nullptr;
    Form* form_ = nullptr;
    std::vector<std::unique_ptr<Control>> children_;
};

// A sprite: shows one picture, stretched to its own size or at the picture's size.
class Image : public Control {
public:
    enum class Sizing { Stretch, Natural };
    Image(std::string name, RectF bounds, Sizing sizing, bool visible = true);
    Sizing sizing() const { return sizing_; }
    const Picture& picture() const { return picture_; }
    void set_picture(const Picture& p);

private:
    Sizing sizing_;
    Picture picture_;
};

// One line of text whose size follows the text.
class Label : public Control {
public:
    Label(std::string name, RectF bounds, FontSpec font, Rgb colour);
    const std::string& caption() const { return caption_; }
    void set_caption(std::string text);
    const FontSpec& font() const { return font_; }
    Rgb colour() const { return colour_; }
    float width() const override;
    float height() const override;

private:
    void fit() const;
    std::string caption_;
    FontSpec font_;
    Rgb colour_;
    mutable bool fitted_ = true;  // the design size holds until the first text
};

// A box that shows a picture at its own size from its corner, over a background colour.
class PictureBox : public Control {
public:
    PictureBox(std::string name, RectF bounds, Rgb back);
    const Picture& picture() const { return picture_; }
    void set_picture(const Picture& p);
    Rgb back_colour() const { return back_; }

private:
    Picture picture_;
    Rgb back_;
};

class CommandButton : public Control {
public:
    CommandButton(std::string name, RectF bounds, std::string caption, FontSpec font);
    const std::string& caption() const { return caption_; }
    const FontSpec& font() const { return font_; }
    bool pressed() const { return pressed_; }
    void set_pressed(bool p);

private:
    std::string caption_;
    FontSpec font_;
    bool pressed_ = false;
};

}  // namespace tk
