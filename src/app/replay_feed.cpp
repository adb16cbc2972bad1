/*
 * Feeds a Recording to a host during a replay. The host asks next_at() when the next step is due
 * and calls give_next() then. After the last line, one more step is due at the recording's end, or
 * at once if reading failed; that step ends the program and sets over_, after which no time is
 * due.
 */
#include "app/replay_feed.h"

#include "app/text_names.h"
#include "services/report.h"

namespace app {

ReplayFeed::ReplayFeed(Recording& recording, tk::Application& app, Assembly& game, tk::host::ReplayPointer& pointer)
    : recording_(recording), app_(app), game_(game), pointer_(pointer)
{}

std::optional<std::int64_t> ReplayFeed::next_at() const
{
    if (const ScriptLine* l = recording_.peek()) return l->t;
    if (over_) return std::nullopt;
    // A recording that stopped reading ends the replay now.
    return recording_.failure() ? app_.now() : recording_.end_at();
}

void ReplayFeed::give_next()
{
    const ScriptLine* next = recording_.peek();
    if (!next) {
        over_ = true;
        if (recording_.failure()) svc::note("the replay stops: " + *recording_.failure());
        app_.end();  // the recording is over
        return;
    }
    // Copied before pop(), which replaces the line that peek() pointed to.
    const ScriptLine l = *next;
    recording_.pop();
    if (l.verb == Verb::Dump) return;
    if (l.verb != Verb::Close) pointer_.show(window_form(game_.screens, l.window), l.x, l.y);
    give_input(app_, game_.screens, l);
}

}  // namespace app
