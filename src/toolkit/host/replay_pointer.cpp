#include "toolkit/host/replay_pointer.h"

#include <algorithm>
#include <array>

namespace tk::host {

namespace {
// Row i of the arrow is this many pixels wide.
constexpr int rows[ReplayPointer::height] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 6, 4, 3, 2, 2};

// Each row's black span, then (in rows wider than two) its white inside: from the second
// pixel to one short of the row's end, or of the next row's end where the arrow steps in.
struct Spans {
    std::array<ReplayPointer::Span, 2 * ReplayPointer::height> list{};
    std::size_t count = 0;
};
constexpr Spans make_spans()
{
    Spans out;
    for (int row = 0; row < ReplayPointer::height; ++row) {
        const int width = rows[row];
        const int below = row + 1 < ReplayPointer::height ? rows[row + 1] : 0;
        out.list[out.count++] = {row, 0, width, false};
        if (width > 2) out.list[out.count++] = {row, 1, std::min(width - 1, std::max(1, below)), true};
    }
    return out;
}
constexpr Spans all_spans = make_spans();
}  // namespace

std::span<const ReplayPointer::Span> ReplayPointer::spans() { return {all_spans.list.data(), all_spans.count}; }

void ReplayPointer::show(Form& f, int x, int y)
{
    if (form_)
        form_->damage(RectF{static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(width),
                            static_cast<float>(height)});
    form_ = &f;
    x_ = x;
    y_ = y;
    f.damage(
        RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)});
}

}  // namespace tk::host
