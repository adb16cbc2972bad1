// Windows: their design, their controls, showing and hiding, and what must be drawn again.
#pragma once

#include "toolkit/appearance.h"
#include "toolkit/controls.h"
#include "toolkit/events.h"

#include <memory>
#include <string>
#include <vector>

namespace tk {

class Application;

struct FormDesign {
    std::string name;     // "play field"
    std::string caption;  // title bar text
    int client_width = 0;
    int client_height = 0;
    bool sizable = false;
    Rgb back{};
    std::string icon;  // icon file name in the assets folder ("" for none)
};

class Form {
public:
    Form(Application& app, FormDesign design);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const FormDesign& design() const { return design_; }
    const std::string& name() const { return design_.name; }
    Application& app() const { return app_; }

    bool loaded() const { return loaded_; }
    bool visible() const { return visible_; }
    void load();  // loads it hidden, running on_load once
    void show();  // not modal; loads first
    void hide();

    // Controls of the window, bottom of the painting order first.
    template <class T, class... A>
    T& add(A&&... a)
    {
        auto c = std::make_unique<T>(std::forward<A>(a)...);
        T& ref = *c;
        c->attach(this);
        controls_.push_back(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    // Topmost visible control under a client point (searching into picture boxes), or null.
    Control* hit(float x, float y) const;

    Handler on_load;    // the window is loaded
    Handler on_unload;  // the user closed the window
    MouseHandler on_mouse_down;

    // Drawing bookkeeping for the back end: what must be drawn again.
    void damage(const RectF& r);
    void damage_all();
    bool take_damage(std::vector<RectF>& out, bool& all);  // false when nothing to draw
    bool has_damage() const { return all_damaged_ || !damage_.empty(); }
    // Only a shown window with a back end to draw it keeps track of what changed.
    bool tracking() const;

private:
    Application& app_;
    FormDesign design_;
    bool loaded_ = false;
    bool visible_ = false;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<RectF> damage_;
    bool all_damaged_ = true;
};

}  // namespace tk
