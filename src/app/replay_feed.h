// A recording played in a host's windows (the desktop's or the page's): its input lines given to the model at their times,
// the recorded pointer shown; at the recording's end (its end line's time, or its last line's
// when it has none) the program ends.
#pragma once

#include "app/assembly.h"
#include "app/replay.h"
#include "toolkit/host/driver.h"
#include "toolkit/host/replay_pointer.h"

#include <optional>

namespace app {

class ReplayFeed final : public tk::host::InputFeed {
public:
    // The recording's lines are read as they are given; the recorded pointer is shown by `pointer`.
    ReplayFeed(Recording& recording, tk::Application& app, Assembly& game, tk::host::ReplayPointer& pointer);
    std::optional<std::int64_t> next_at() const override;
    void give_next() override;

private:
    Recording& recording_;
    tk::Application& app_;
    Assembly& game_;
    tk::host::ReplayPointer& pointer_;
    bool over_ = false;
};

}  // namespace app
