// A recording played in the real windows: its input lines given to the model at their times,
// the recorded pointer shown; at the recording's end (its end line's time, or its last line's
// when it has none) the program ends.
#pragma once

#include "app/assembly.h"
#include "app/replay.h"
#include "toolkit/sdl/backend.h"

#include <optional>

namespace app {

class ReplayFeed final : public tk::host::InputFeed {
public:
    // The recording's lines are read as they are given.
    ReplayFeed(Recording& recording, tk::Application& app, Assembly& game, tk::sdl::SdlBackend& backend);
    std::optional<std::int64_t> next_at() const override;
    void give_next() override;

private:
    Recording& recording_;
    tk::Application& app_;
    Assembly& game_;
    tk::sdl::SdlBackend& backend_;
    bool over_ = false;
};

}  // namespace app
