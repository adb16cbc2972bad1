/*
 * Finds the keyboard's button depth first: controls in order, each one's children before its next
 * sibling, skipping hidden controls with their subtrees. It then presses the button as a real left
 * press and release.
 */
#include "toolkit/host/button.h"

#include <cmath>

namespace tk::host {

namespace {
CommandButton* first_button(const std::vector<std::unique_ptr<Control>>& list)
{
    for (const auto& c : list) {
        if (!c->visible()) continue;
        if (c->kind() == Control::Kind::CommandButton) return static_cast<CommandButton*>(c.get());
        // A hidden control's children are never searched, so a hidden picture box hides its
        // buttons.
        if (CommandButton* inner = first_button(c->children())) return inner;
    }
    return nullptr;
}
}  // namespace

CommandButton* keyboard_button(Form& f) { return first_button(f.controls()); }

bool press_keyboard_button(Application& app, Form& f)
{
    CommandButton* b = keyboard_button(f);
    if (!b) return false;
    // The window has a button, so the result is true, but no input is sent.
    if (app.ended()) return true;
    const RectF r = b->client_bounds();
    // Example: left 10 and width 75 give x = floor(47.5) = 47.
    const auto x = std::floor(r.left + r.width / 2), y = std::floor(r.top + r.height / 2);
    app.mouse_down(f, x, y, LeftButton);
    app.mouse_up(f, x, y, LeftButton);
    return true;
}

}  // namespace tk::host
