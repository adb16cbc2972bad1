// Fuzzes the hall of fame's rules on its text: any text is either a table or refused with a line
// number, and a table obeys the rules, reads the same when written out again, and takes a game
// as the rules say.
//
// Input: 4 header bytes, the score of a game to enter (int32, little end first), then the text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "services/fame_text.h"

namespace {

void check_table(const svc::FameTable& t)
{
    FUZZ_CHECK(t.entries.size() <= svc::fame_places, "%zu entries", t.entries.size());
    for (std::size_t i = 0; i < t.entries.size(); ++i) {
        const svc::FameEntry& e = t.entries[i];
        FUZZ_CHECK(e.score >= 0, "a negative score %d", e.score);
        FUZZ_CHECK(i == 0 || t.entries[i - 1].score >= e.score, "not best first at %zu", i);
        FUZZ_CHECK(e.recording.empty() || svc::valid_fame_recording_name(e.recording), "recording '%s'",
                   e.recording.c_str());
        FUZZ_CHECK(svc::parse_fame_time(svc::fame_time_text(e.ended)) == e.ended, "time %lld",
                   static_cast<long long>(e.ended));
        for (std::size_t j = 0; j < i; ++j)
            FUZZ_CHECK(e.recording.empty() || t.entries[j].recording != e.recording, "recording named twice");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    std::int32_t score = 0;
    std::memcpy(&score, data, 4);
    const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

    const svc::Result<svc::FameTable> table = svc::parse_fame(text);
    if (!table) {
        FUZZ_CHECK(table.error().rfind("line ", 0) == 0, "refused without a line: %s", table.error().c_str());
        return 0;
    }
    check_table(*table);
    const std::string written = svc::fame_text(*table);
    const svc::Result<svc::FameTable> again = svc::parse_fame(written);
    FUZZ_CHECK(again.ok(), "what the game writes does not read: %s", again.ok() ? "" : again.error().c_str());
    FUZZ_CHECK(*again == *table, "written and read again, the table changed");
    FUZZ_CHECK(svc::fame_text(*again) == written, "written twice, the text changed");

    if (score < 0) return 0;
    const svc::FameInsert in = svc::fame_with(*table, {score, 0, ""});
    check_table(in.table);
    FUZZ_CHECK(in.place == svc::fame_place(*table, score), "the place differs from fame_place");
    if (in.place) {
        FUZZ_CHECK(in.table.entries.size() == std::min(table->entries.size() + 1, svc::fame_places), "size");
        FUZZ_CHECK(in.table.entries[*in.place - 1].score == score, "the game is not at its place");
        FUZZ_CHECK(in.dropped.size() + in.table.entries.size() == table->entries.size() + 1, "an entry lost");
    } else {
        FUZZ_CHECK(in.table == *table && in.dropped.empty(), "a game with no place changed the table");
    }
    return 0;
}
