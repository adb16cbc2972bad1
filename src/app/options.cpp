/*
 * Implements the table-driven command line. options holds each option's names, value placeholder
 * and help line, plus a captureless lambda that fills CommandLine. parse_command_line walks the
 * arguments once, looks each one up in the table and stops at the first error, then checks the
 * combinations. usage_line and help_text are both generated from the same table.
 * answer_command_line turns the parse into an exit status, or into nullopt so the game starts.
 */
#include "app/options.h"

#include "services/report.h"

#include <algorithm>
#include <string_view>
#include <vector>

#ifndef TARVIK_VERSION
// Used when the build gives no version, so version_text still has text.
#define TARVIK_VERSION "unknown"
#endif

namespace app {

namespace {

// apply is a plain function pointer, which each captureless lambda below converts to, so the array
// can stay constexpr.
struct Option {
    std::string_view name;        // "--help"
    std::string_view short_name;  // "-h", or empty
    std::string_view value_name;  // "FILE" for an option that takes a value; empty otherwise
    std::string_view help;
    // Sets what the option asks; returns what is wrong with its value, or nothing.
    std::string (*apply)(CommandLine& c, std::string_view value);
};

// Rejects only an empty value, as in --record= or --record "". A repeated option is caught in
// parse_command_line before this is reached.
std::string once(std::optional<std::string>& field, std::string_view name, std::string_view value)
{
    if (value.empty()) return "option '" + std::string(name) + "' needs a value";
    field = std::string(value);
    return {};
}

// The order of rows is the order of usage_line and help_text.
constexpr Option options[] = {
    {"--help", "-h", "", "show this help and exit",
     [](CommandLine& c, std::string_view) {
         c.help = true;
         return std::string();
     }},
    {"--version", "", "", "show the version and exit",
     [](CommandLine& c, std::string_view) {
         c.version = true;
         return std::string();
     }},
    {"--record", "", "FILE", "write the game to FILE as well (the next ones to FILE.2, ...)",
     [](CommandLine& c, std::string_view v) { return once(c.record, "--record", v); }},
    {"--replay", "", "FILE|last|best|1-10",
     "play a recorded game: a file, the last or the best one, or one of the hall of fame",
     [](CommandLine& c, std::string_view v) { return once(c.replay, "--replay", v); }},
    {"--speed", "", "1|2|4", "a replay's speed",
     [](CommandLine& c, std::string_view v) {
         // Only the exact texts 1, 2 and 4 pass, so "04" or "2.0" fail. For those three, v[0] -
         // '0' is the digit: '4' - '0' = 4.
         if (v != "1" && v != "2" && v != "4") return "option '--speed' takes 1, 2 or 4, not '" + std::string(v) + "'";
         c.speed = v[0] - '0';
         return std::string();
     }},
    {"--scores", "", "", "show the hall of fame, the ten best games, and exit",
     [](CommandLine& c, std::string_view) {
         c.scores = true;
         return std::string();
     }},
};

// Matches the long name or the short one. The empty check keeps an empty argument from matching an
// option that has no short form.
const Option* find_option(std::string_view name)
{
    for (const Option& o : options)
        if (o.name == name || (!o.short_name.empty() && o.short_name == name)) return &o;
    return nullptr;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

ParsedCommandLine parse_command_line(std::span<const char* const> args)
{
    ParsedCommandLine p;
    std::vector<std::string_view> given;  // the options given, each once
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A null entry is read as an empty argument, which then fails as an unexpected argument.
        const std::string_view arg = args[i] ? args[i] : "";
        const Option* short_form = find_option(arg);
        // find_option also matches long names, so the argument must equal the short name itself:
        // -h takes this path and --help the one below.
        if (short_form && arg == short_form->short_name) {
            // A short form is one letter, alone: it takes no value.
            if (std::find(given.begin(), given.end(), short_form->name) != given.end()) {
                p.error = "option " + quoted(arg) + " is given twice";
                return p;
            }
            // The long name is recorded, so -h followed by --help counts as given twice.
            given.push_back(short_form->name);
            p.error = short_form->apply(p.options, {});
            if (!p.error.empty()) return p;
            continue;
        }
        // An argument that is neither a short form nor at least "--" plus one character ends here.
        // "-x" and "--" are reported as unknown options, while "foo" and "-" are reported as
        // unexpected arguments.
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            p.error = (arg.size() > 1 && arg.front() == '-' ? "unknown option " : "unexpected argument ") + quoted(arg);
            return p;
        }
        // Without '=', eq is npos and substr(0, npos) keeps the whole argument as the name.
        // "--speed=2" splits into the name "--speed" and the value "2".
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const Option* o = find_option(name);
        if (!o) {
            p.error = "unknown option " + quoted(name);
            return p;
        }
        // An option said twice is a mistake, whether or not the two agree: which would count?
        if (std::find(given.begin(), given.end(), o->name) != given.end()) {
            p.error = "option " + quoted(name) + " is given twice";
            return p;
        }
        given.push_back(o->name);
        std::string_view value;
        if (o->value_name.empty()) {
            if (eq != std::string_view::npos) {
                p.error = "option " + quoted(name) + " takes no value";
                return p;
            }
        } else if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size() && args[i + 1]) {
            value = args[++i];
        } else {
            p.error = "option " + quoted(name) + " needs a value (" + std::string(o->value_name) + ")";
            return p;
        }
        // An empty value from "--record=" still reaches apply, which reports it through once.
        p.error = o->apply(p.options, value);
        if (!p.error.empty()) return p;
    }
    // Looked up in given because speed's default of 1 cannot tell an explicit "--speed 1" from
    // none.
    const bool speed_given = std::find(given.begin(), given.end(), "--speed") != given.end();
    // These checks run only after every argument has parsed, and the first that matches is the one
    // reported. --help and --version are not among them, so "--help --record F" parses and the
    // help is shown.
    if (p.options.record && p.options.replay)
        p.error = "options '--record' and '--replay' do not go together: a replay writes nothing";
    else if (speed_given && !p.options.replay)
        p.error = "option '--speed' is for a replay ('--replay')";
    else if (p.options.scores && (p.options.record || p.options.replay))
        p.error = "option '--scores' shows the hall of fame and plays no game: it goes with no other option";
    return p;
}

std::string usage_line()
{
    std::string s = "Usage: tarvik";
    // Each option is bracketed with its value placeholder, as in " [--speed 1|2|4]".
    for (const Option& o : options) {
        s += " [" + std::string(o.name);
        if (!o.value_name.empty()) s += " " + std::string(o.value_name);
        s += "]";
    }
    return s;
}

std::string help_text()
{
    std::string s = usage_line() + "\n";
    s += "Bomb the battleship, dodge the fighters: an arcade game played with the mouse.\n\nOptions:\n";
    for (const Option& o : options) {
        std::string left = "  ";
        if (!o.short_name.empty()) left += std::string(o.short_name) + ", ";
        left += std::string(o.name);
        if (!o.value_name.empty()) left += " " + std::string(o.value_name);
        // Pads the left column to 28 characters so the help texts line up. "  --replay
        // FILE|last|best|1-10" is 30 characters, so its help goes on the next line, after 28
        // spaces.
        if (left.size() < 28)
            left.resize(28, ' ');
        else
            left += "\n" + std::string(28, ' ');  // too long to share its line with the help
        s += left + std::string(o.help) + "\n";
    }
    s += "\nControls:\n"
         "  left/right mouse button   steer left/right\n"
         "  click your plane          drop a bomb\n"
         "  Left/Right or A/D         steer left/right (a press over open sea)\n"
         "  Space or Up               drop a bomb (a click on your plane)\n"
         "  a game pad                d-pad or left stick steer, A bombs, Start pauses\n"
         "  Enter or Space            Start, on the title window\n"
         "  P or Esc                  pause and resume (a click on the paused field resumes too);\n"
         "                            Esc ends a replay\n"
         "  F11 or Alt+Enter          full screen on and off\n"
         "  M                         sound off and on\n"
         "  Enter                     play again, on the game-over window\n"
         "\nFiles:\n"
         "  $XDG_DATA_HOME/tarvik/tarvik.ini         the best score (~/.local/share/tarvik/)\n"
         "  $XDG_DATA_HOME/tarvik/last-run.script    the last game, recorded (a script for tarvik-sim)\n"
         "  $XDG_DATA_HOME/tarvik/best-run.script    the game that set the best score, recorded\n"
         "  $XDG_DATA_HOME/tarvik/halloffame.txt     the hall of fame: the ten best games (--scores)\n"
         "  $XDG_DATA_HOME/tarvik/fame-*.script      their recordings (--replay 1 to 10)\n"
         "  $XDG_CONFIG_HOME/tarvik/settings.conf    the play field's window and the sound (~/.config/tarvik/)\n";
    return s;
}

std::string version_text() { return std::string("tarvik ") + TARVIK_VERSION; }

std::optional<int> answer_command_line(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err)
{
    if (!parsed.error.empty()) {
        // A parse error is answered before help or version are looked at, so a bad argument beside
        // --help still ends with status 2.
        err << svc::program_name() << ": " << parsed.error << "\n" << usage_line() << "\n";
        return 2;
    }
    // Help is checked before version, so giving both prints only the help.
    if (parsed.options.help) {
        out << help_text() << std::flush;
        // A failed write to out, such as a closed pipe, gives status 1 instead of 0.
        return out ? 0 : 1;
    }
    if (parsed.options.version) {
        out << version_text() << "\n" << std::flush;
        return out ? 0 : 1;
    }
    // nullopt tells the caller to go on and start the game.
    return std::nullopt;
}

}  // namespace app
