// The command line: what each argument list means, and what the program answers before any game.
#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Takes the list by value so each case can pass a braced list. The list holds only the arguments
// after the program's name, since every case's first element is itself parsed.
app::ParsedCommandLine parse(std::vector<const char*> args) { return app::parse_command_line(args); }

// Each row gives the arguments, the expected help and version flags, and the error. -h is the only
// short form. A repeat is refused even across the two spellings of help, and the error names the
// spelling met second.
TEST(CommandLine, EachListOfArgumentsMeansOneThing)
{
    struct Case {
        std::vector<const char*> args;
        bool help, version;
        const char* error;  // "" when sound
    } cases[] = {
        {{}, false, false, ""},
        {{"--help"}, true, false, ""},
        {{"--version"}, false, true, ""},
        {{"--version", "--help"}, true, true, ""},
        {{"--bogus"}, false, false, "unknown option '--bogus'"},
        {{"--help=yes"}, false, false, "option '--help' takes no value"},
        {{"--hel"}, false, false, "unknown option '--hel'"},
        {{"-h"}, true, false, ""},
        {{"-h", "--version"}, true, true, ""},
        {{"-h", "--help"}, false, false, "option '--help' is given twice"},
        {{"--help", "-h"}, false, false, "option '-h' is given twice"},
        {{"-h=yes"}, false, false, "unknown option '-h=yes'"},
        {{"-hh"}, false, false, "unknown option '-hh'"},
        {{"-v"}, false, false, "unknown option '-v'"},
        {{"-"}, false, false, "unexpected argument '-'"},
        {{"--"}, false, false, "unknown option '--'"},
        {{"game.txt"}, false, false, "unexpected argument 'game.txt'"},
        {{""}, false, false, "unexpected argument ''"},
        {{"--help", "extra"}, true, false, "unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        const auto p = parse(c.args);
        // Names the case by its first argument, or (none) for the empty list.
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(p.error, c.error) << what;
        // Flags are compared only on success, so the flag columns of a refused row, such as --help
        // extra, go unchecked.
        if (p.error.empty()) {
            EXPECT_EQ(p.options.help, c.help) << what;
            EXPECT_EQ(p.options.version, c.version) << what;
        }
    }
}

// A value follows either after a space or after =, and it may hold spaces. --speed defaults to 1,
// takes only 1, 2 or 4, and needs --replay somewhere in the list, before or after it. --record and
// --replay exclude each other, and an empty value after = is refused.
TEST(CommandLine, RecordingsAndReplays)
{
    struct Case {
        std::vector<const char*> args;
        const char* error;  // "" when sound
        const char* record;
        const char* replay;
        int speed;
    } cases[] = {
        {{"--record", "a.script"}, "", "a.script", nullptr, 1},
        {{"--record=a b.script"}, "", "a b.script", nullptr, 1},
        {{"--replay", "best", "--speed", "4"}, "", nullptr, "best", 4},
        {{"--speed=2", "--replay=last"}, "", nullptr, "last", 2},
        {{"--replay"}, "option '--replay' needs a value (FILE|last|best|1-10)", nullptr, nullptr, 1},
        {{"--replay", "3", "--speed", "2"}, "", nullptr, "3", 2},
        {{"--record="}, "option '--record' needs a value", nullptr, nullptr, 1},
        {{"--speed", "3", "--replay", "x"}, "option '--speed' takes 1, 2 or 4, not '3'", nullptr, nullptr, 1},
        {{"--speed", "2"}, "option '--speed' is for a replay ('--replay')", nullptr, nullptr, 1},
        {{"--record", "a", "--replay", "b"},
         "options '--record' and '--replay' do not go together: a replay writes nothing",
         nullptr,
         nullptr,
         1},
        {{"--replay", "a", "--replay", "b"}, "option '--replay' is given twice", nullptr, nullptr, 1},
        {{"--record", "a", "--record=a"}, "option '--record' is given twice", nullptr, nullptr, 1},
        // Which speed would count? Neither: a repeated option is refused, agreeing or not.
        {{"--replay", "x", "--speed", "2", "--speed", "4"}, "option '--speed' is given twice", nullptr, nullptr, 1},
        {{"--speed=2", "--replay=x", "--speed=2"}, "option '--speed' is given twice", nullptr, nullptr, 1},
        {{"--help", "--help"}, "option '--help' is given twice", nullptr, nullptr, 1},
    };
    for (const Case& c : cases) {
        const auto p = parse(c.args);
        // Every row has at least one argument, so c.args[0] is always there.
        EXPECT_EQ(p.error, c.error) << c.args[0];
        if (!p.error.empty()) continue;
        // An absent option reads as the empty text, which matches a null column.
        EXPECT_EQ(p.options.record.value_or(""), c.record ? c.record : "");
        EXPECT_EQ(p.options.replay.value_or(""), c.replay ? c.replay : "");
        EXPECT_EQ(p.options.speed, c.speed);
    }
}

// --scores must stand alone, except beside --help, which answers first. Any other option with it
// is refused with the same message, whichever of the two comes first.
TEST(CommandLine, TheHallOfFameIsShownAloneAndPlaysNoGame)
{
    struct Case {
        std::vector<const char*> args;
        const char* error;  // "" when sound
    } cases[] = {
        {{"--scores"}, ""},
        {{"--scores", "--help"}, ""},  // the help answers first
        {{"--scores=1"}, "option '--scores' takes no value"},
        {{"--scores", "--scores"}, "option '--scores' is given twice"},
        {{"--scores", "--replay", "1"},
         "option '--scores' shows the hall of fame and plays no game: it goes with no other option"},
        {{"--record", "a", "--scores"},
         "option '--scores' shows the hall of fame and plays no game: it goes with no other option"},
    };
    for (const Case& c : cases) {
        const auto p = parse(c.args);
        EXPECT_EQ(p.error, c.error) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        if (p.error.empty()) {
            EXPECT_TRUE(p.options.scores);
        }
    }
    // Answered by the program itself (it reads the data folder): the command line leaves it on.
    std::ostringstream out, err;
    // A nullopt status with both streams empty is the same answer as for no arguments at all: the
    // run continues past the command line.
    EXPECT_EQ(app::answer_command_line(parse({"--scores"}), out, err), std::nullopt);
    EXPECT_EQ(out.str() + err.str(), "");
}

// Status nullopt means go on to play. 0 ends after help or version on stdout. 2 ends after a
// mistake, which goes to stderr as "tarvik: " plus the error, followed by the usage. With both
// --help and --version, the help comes first.
TEST(CommandLine, HelpAndVersionAnswerOnStdoutAndAMistakeOnStderrWithStatus2)
{
    struct Case {
        std::vector<const char*> args;
        std::optional<int> status;
        const char* out;  // the start of what goes to stdout
        const char* err;  // the start of what goes to stderr
    } cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--help"}, 0, "Usage: tarvik [--help] [--version] [--record FILE]", ""},
        {{"-h"}, 0, "Usage: tarvik [--help] [--version] [--record FILE]", ""},
        {{"--version"}, 0, "tarvik ", ""},
        {{"--help", "--version"}, 0, "Usage: ", ""},
        {{"--fullscreen"},
         2,
         "",
         "tarvik: unknown option '--fullscreen'\nUsage: tarvik [--help] [--version] [--record"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(app::answer_command_line(parse(c.args), out, err), c.status);
        // Only the start of each stream is compared. substr clips to the stream's length, so a
        // shorter output fails the comparison instead of throwing.
        EXPECT_EQ(out.str().substr(0, std::string(c.out).size()), c.out);
        EXPECT_EQ(err.str().substr(0, std::string(c.err).size()), c.err);
        // An empty expected start would match anything, so an empty column instead demands a
        // wholly empty stream.
        if (std::string(c.out).empty()) {
            EXPECT_EQ(out.str(), "");
        }
        if (std::string(c.err).empty()) {
            EXPECT_EQ(err.str(), "");
        }
    }
}

TEST(CommandLine, TheHelpNamesEveryOptionKeyAndFile)
{
    // The help must mention each option, key, file name and environment variable listed, anywhere
    // in its text.
    const std::string h = app::help_text();
    for (const char* s : {"--help", "--version", "--record", "--replay", "--speed", "--scores", "last-run.script",
                          "P or Esc", "F11", "Alt+Enter", "M ", "Enter or Space", "-h, --help", "tarvik.ini",
                          "settings.conf", "XDG_CONFIG_HOME", "halloffame.txt", "hall of fame"})
        EXPECT_NE(h.find(s), std::string::npos) << s;
    // The version is the program name followed by TARVIK_VERSION, joined as adjacent string
    // literals at compile time.
    EXPECT_EQ(app::version_text(), "tarvik " TARVIK_VERSION);
}

}  // namespace
