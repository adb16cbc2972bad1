// The command line: what each argument list means, and what the program answers before any game.
#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

app::ParsedCommandLine parse(std::vector<const char*> args) { return app::parse_command_line(args); }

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
        {{"-h"}, false, false, "unknown option '-h'"},
        {{"--"}, false, false, "unknown option '--'"},
        {{"game.txt"}, false, false, "unexpected argument 'game.txt'"},
        {{""}, false, false, "unexpected argument ''"},
        {{"--help", "extra"}, true, false, "unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        const auto p = parse(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(p.error, c.error) << what;
        if (p.error.empty()) {
            EXPECT_EQ(p.options.help, c.help) << what;
            EXPECT_EQ(p.options.version, c.version) << what;
        }
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStdoutAndAMistakeOnStderrWithStatus2)
{
    struct Case {
        std::vector<const char*> args;
        std::optional<int> status;
        const char* out;  // the start of what goes to stdout
        const char* err;  // the start of what goes to stderr
    } cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--help"},
         0,
         "Usage: tarvik [--help] [--version] [--record FILE] [--replay FILE|last|best] [--speed 1|2|4]\n",
         ""},
        {{"--version"}, 0, "tarvik ", ""},
        {{"--help", "--version"}, 0, "Usage: ", ""},
        {{"--fullscreen"},
         2,
         "",
         "tarvik: unknown option '--fullscreen'\nUsage: tarvik [--help] [--version] [--record FILE] [--replay "
         "FILE|last|best] [--speed 1|2|4]\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(app::answer_command_line(parse(c.args), out, err), c.status);
        EXPECT_EQ(out.str().substr(0, std::string(c.out).size()), c.out);
        EXPECT_EQ(err.str().substr(0, std::string(c.err).size()), c.err);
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
    const std::string h = app::help_text();
    for (const char* s : {"--help", "--version", "P or Esc", "F11", "Alt+Enter", "M ", "Enter or Space", "tarvik.ini",
                          "settings.conf", "XDG_CONFIG_HOME"})
        EXPECT_NE(h.find(s), std::string::npos) << s;
    EXPECT_EQ(app::version_text(), "tarvik " TARVIK_VERSION);
}

}  // namespace
