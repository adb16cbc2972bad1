#include "app/replay_feed.h"

#include "app/text_names.h"

namespace app {

ReplayFeed::ReplayFeed(const Recording& recording, tk::Application& app, Assembly& game, tk::sdl::SdlBackend& backend)
    : recording_(recording), app_(app), game_(game), backend_(backend)
{
    end_at_ = recording.end ? *recording.end : recording.lines.empty() ? 0 : recording.lines.back().t;
}

std::optional<std::int64_t> ReplayFeed::next_at() const
{
    if (next_ < recording_.lines.size()) return recording_.lines[next_].t;
    if (next_ == recording_.lines.size()) return end_at_;
    return std::nullopt;
}

void ReplayFeed::give_next()
{
    if (next_ >= recording_.lines.size()) {
        next_ = recording_.lines.size() + 1;
        app_.end();  // the recording is over
        return;
    }
    const ScriptLine& l = recording_.lines[next_++];
    if (l.verb == Verb::Dump) return;
    if (l.verb != Verb::Close) backend_.show_pointer(window_form(game_.screens, l.window), l.x, l.y);
    give_input(app_, game_.screens, l);
}

}  // namespace app
