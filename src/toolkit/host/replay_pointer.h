// A replay's pointer: a small arrow, its tip at the recorded pointer's field point, drawn over
// the window it is in (the player's own pointer reaches nothing during a replay). Where it is
// and its shape; each host paints the spans its own way.
#pragma once

#include "toolkit/model.h"

#include <span>

namespace tk::host {

class ReplayPointer {
public:
    // One run of pixels of one colour in a row of the arrow, from its tip at 0, 0.
    struct Span {
        int row = 0;
        int from = 0, to = 0;  // columns [from, to)
        bool white = false;    // white inside, black at the edge
    };
    static constexpr int width = 11, height = 16;
    // The arrow, to be painted in this order: a black edge round a white arrow.
    static std::span<const Span> spans();

    // The arrow moves to field point x, y of window `f`: its old and its new place are to be
    // drawn again.
    void show(Form& f, int x, int y);
    // The arrow is gone (its windows belong to a game that is over).
    void clear() { form_ = nullptr; }

    const Form* form() const { return form_; }
    int x() const { return x_; }
    int y() const { return y_; }

private:
    Form* form_ = nullptr;
    int x_ = 0, y_ = 0;
};

}  // namespace tk::host
