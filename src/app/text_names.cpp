/*
 * Maps a window to its form, and a picture to the dump's name for it, by way of the name tables in
 * the header.
 */
#include "app/text_names.h"

namespace app {

tk::Form& window_form(screens::Screens& s, Window w)
{
    for (const WindowName& n : window_names)
        if (n.window == w) return n.form(s);
    return s.play_field.form;
}

std::string picture_name(const tk::Picture& p)
{
    const auto found = screens::bank_element(p);
    if (!found) return p.name;
    for (const BankName& b : bank_names) {
        if (b.bank != found->bank) continue;
        for (const screens::BankDesign& d : screens::bank_designs())
            if (d.bank == b.bank)
                return std::string(b.name) + (d.indexed ? "/" + std::to_string(found->element) : std::string());
    }
    return p.name;
}

}  // namespace app
