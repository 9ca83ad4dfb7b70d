/*
 * Turns the program's arguments, and a few environment variables, into a CommandLine, using one
 * table of Option rows both to read the line and to write the help text. The environment is
 * applied first, so options given later overwrite what it set. Each argument is then matched to a
 * row: a row that chooses a command sets the command, and any other row stores its value at once
 * and is remembered. Once every argument is read, the remembered options, the environment's errors
 * and the leftover positional arguments are checked against the chosen command. The first problem
 * found ends parsing and becomes the single error message.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace tovalen::cli {

namespace {

/// A set of commands, one bit per enumerator.
using CommandSet = unsigned;

// Each Command becomes one bit of its enumerator's value: Only(Command::Print) is 1u << 1 = 2, and
// Only(Print) | Only(History) is 2 | 4 = 6. All seven enumerators fit in an unsigned.
constexpr CommandSet Only(Command command) {
    return 1u << static_cast<unsigned>(command);
}

/// Checks and stores one value; returns what is wrong with it, naming `subject` (the option or the
/// environment variable) and never the value itself.
using ApplyValue = std::string (*)(CommandLine& line, std::string_view value, std::string_view subject);

/// One row of the option table. An option either chooses a command or sets something for the commands
/// in `appliesTo`; options that take a value name it in `valueName`. The help lists the rows in order,
/// under a heading wherever `section` changes.
struct Option {
    std::string_view section{};
    std::string_view name{};      ///< "--format"
    std::string_view shortName{}; ///< "-h", or empty
    std::string_view valueName{}; ///< shown after the name in the help; may be empty
    // When false, "--name=value" is rejected. When true, the value follows '=' or is taken from
    // the next argument.
    bool takesValue = false;
    Command command = Command::None; ///< the command this option chooses, or None
    // Checked only after every argument is read, against the one command chosen. Rows that choose
    // a command leave it 0.
    CommandSet appliesTo = 0;        ///< the commands this option serves (options that choose none)
    // A row that chooses no command must set this, because the parser calls it for such rows
    // without a null check. Command rows may leave it null, as --print and --list-boards do.
    ApplyValue apply = nullptr;      ///< called with an empty value for an option without one
    std::string_view help{};         ///< one or more lines
};

// On an unknown format the error is returned and line.format keeps its earlier value.
std::string ApplyFormat(CommandLine& line, std::string_view value, std::string_view subject) {
    const std::optional<OutputFormat> format = ParseOutputFormat(value);
    if (!format)
        return std::string(subject) + " must be tsv, csv or json";
    line.format = *format;
    return {};
}

// The end-pointer check rejects trailing text: "30s" stops at 's'. Values beyond int and texts
// with a sign or leading spaces fail in from_chars itself. A 0 is stored as 0.
std::string ApplyTimeout(CommandLine& line, std::string_view value, std::string_view subject) {
    int seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || seconds < 0)
        return std::string(subject) + " needs a whole number of seconds (0 for the default of 30)";
    line.fetch.timeoutSeconds = seconds;
    return {};
}

// "[::1]:8080" splits at the last ':' into host "[::1]" and port 8080. ":8080" (no host) and
// "host:" (no port) are both rejected. The whole text, port included, is stored, and the host part
// is not checked further.
std::string ApplyProxy(CommandLine& line, std::string_view value, std::string_view subject) {
    // The port follows the last colon, so a bracketed IPv6 host keeps its own colons.
    const std::size_t colon = value.rfind(':');
    int port = 0;
    if (colon == std::string_view::npos || colon == 0)
        return std::string(subject) + " needs HOST:PORT";
    const std::string_view portText = value.substr(colon + 1);
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || error != std::errc() || end != portText.data() + portText.size() || port < 1 ||
        port > 65535)
        return std::string(subject) + " needs HOST:PORT";
    line.fetch.proxy = std::string(value);
    return {};
}

// "user:pa:ss" gives user "user" and password "pa:ss". "user:" is accepted with an empty password.
// No message here repeats the value.
std::string ApplyProxyUser(CommandLine& line, std::string_view value, std::string_view subject) {
    // The user name ends at the first colon; the password may hold colons of its own.
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::string(subject) + " needs USER:PASS";
    line.fetch.proxyUser = std::string(value.substr(0, colon));
    line.fetch.proxyPassword = std::string(value.substr(colon + 1));
    return {};
}

// The prefix is stored only when SiteAddressError returns no message; otherwise the earlier
// prefix, from the environment or the default, stays.
std::string ApplyBoardUrl(CommandLine& line, std::string_view value, std::string_view subject) {
    std::string error = boards::SiteAddressError(value, subject);
    if (error.empty())
        line.fetch.site.boardUrlPrefix = std::string(value);
    return error;
}

std::string ApplyApiUrl(CommandLine& line, std::string_view value, std::string_view subject) {
    std::string error = boards::SiteAddressError(value, subject);
    if (error.empty())
        line.fetch.site.todayApiPrefix = std::string(value);
    return error;
}

// Rejects an empty keyword such as `--history=` or `--history ""`.
std::string ApplyKeyword(CommandLine& line, std::string_view value, std::string_view subject) {
    if (value.empty())
        return std::string(subject) + " needs KEYWORD";
    line.keyword = std::string(value);
    return {};
}

// Parsed like the timeout, so "7d" or "-1" fail and 0 is accepted.
std::string ApplyKeepDays(CommandLine& line, std::string_view value, std::string_view subject) {
    int days = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), days);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || days < 0)
        return std::string(subject) + " needs a whole number of days (0 or more)";
    line.keepDays = days;
    return {};
}

std::string ApplyBoard(CommandLine& line, std::string_view value, std::string_view) {
    // Checked against the catalogue when the command runs, as --print's BOARD is.
    line.board = std::string(value);
    return {};
}

// These three flag options are always called with an empty value, which they ignore.
std::string ApplyNoRecord(CommandLine& line, std::string_view, std::string_view) {
    line.record = false;
    return {};
}

std::string ApplyWatch(CommandLine& line, std::string_view, std::string_view) {
    line.watch = true;
    return {};
}

std::string ApplyNotify(CommandLine& line, std::string_view, std::string_view) {
    line.notify = true;
    return {};
}

// The options that shape web requests; they are checked against this set, so a further fetching
// command needs only its bit added here.
constexpr CommandSet FetchingCommands = Only(Command::Print);

constexpr std::string_view Commands = "Commands:";
constexpr std::string_view OutputOptions = "Options of --print and --history:";
constexpr std::string_view PrintOptions = "Options of --print:";
constexpr std::string_view HistoryOptions = "Options of --history:";

// clang-format off
const Option Options[] = {
    {.section = Commands, .name = "--print", .valueName = "[BOARD]", .command = Command::Print,
     .help = "fetch one board and print its rows; BOARD is a\n"
             "BoardId (26), a board's name (实时热点),\n"
             "CATEGORY/BOARD (电影/全部) or its list on today's\n"
             "site (movie, movie/爱情); default: 实时热点"},
    {.section = Commands, .name = "--history", .valueName = "KEYWORD", .takesValue = true,
     .command = Command::History, .apply = ApplyKeyword,
     .help = "print the keyword's place in every recorded\n"
             "snapshot that holds it, oldest first: time, board,\n"
             "rank, mark, index, trend"},
    {.section = Commands, .name = "--prune-history", .valueName = "DAYS", .takesValue = true,
     .command = Command::PruneHistory, .apply = ApplyKeepDays,
     .help = "remove the snapshots fetched more than DAYS days\n"
             "ago from the history, then compact its file"},
    {.section = Commands, .name = "--list-boards", .command = Command::ListBoards,
     .help = "print the catalogue, one board a line: category,\n"
             "board, BoardId, its list on today's site or -"},
    {.section = Commands, .name = "--help", .shortName = "-h", .command = Command::Help,
     .help = "show this help and exit"},
    {.section = Commands, .name = "--version", .command = Command::Version,
     .help = "show the version and exit"},

    {.section = OutputOptions, .name = "--format", .valueName = "tsv|csv|json", .takesValue = true,
     .appliesTo = Only(Command::Print) | Only(Command::History), .apply = ApplyFormat,
     .help = "output format (default tsv)"},

    {.section = PrintOptions, .name = "--no-record", .appliesTo = Only(Command::Print), .apply = ApplyNoRecord,
     .help = "keep what is printed out of the history"},
    {.section = PrintOptions, .name = "--watch", .appliesTo = Only(Command::Print), .apply = ApplyWatch,
     .help = "print only the rows whose keyword holds a word of\n"
             "the watch list, $XDG_CONFIG_HOME/tovalen/watchlist;\n"
             "exit status 1 when none does"},
    {.section = PrintOptions, .name = "--notify", .appliesTo = Only(Command::Print), .apply = ApplyNotify,
     .help = "with --watch: announce the matches not announced\n"
             "today on this board in a desktop notification"},
    {.section = PrintOptions, .name = "--timeout", .valueName = "SECONDS", .takesValue = true,
     .appliesTo = FetchingCommands, .apply = ApplyTimeout,
     .help = "time-out of each web request (default, 0: 30)"},
    {.section = PrintOptions, .name = "--proxy", .valueName = "HOST:PORT", .takesValue = true,
     .appliesTo = FetchingCommands, .apply = ApplyProxy,
     .help = "send the web requests through this HTTP proxy"},
    {.section = PrintOptions, .name = "--proxy-user", .valueName = "USER:PASS", .takesValue = true,
     .appliesTo = FetchingCommands, .apply = ApplyProxyUser,
     .help = "the proxy's user and password (also from\n"
             "TOVALEN_PROXY_USER, which ps does not show)"},
    {.section = PrintOptions, .name = "--board-url", .valueName = "PREFIX", .takesValue = true,
     .appliesTo = FetchingCommands, .apply = ApplyBoardUrl,
     .help = "board page address up to the BoardId, for a\n"
             "mirror or a test server (or TOVALEN_BOARD_URL)"},
    {.section = PrintOptions, .name = "--api-url", .valueName = "PREFIX", .takesValue = true,
     .appliesTo = FetchingCommands, .apply = ApplyApiUrl,
     .help = "today's board endpoint up to the tab name\n"
             "(or TOVALEN_API_URL)"},

    {.section = HistoryOptions, .name = "--board", .valueName = "BOARD", .takesValue = true,
     .appliesTo = Only(Command::History), .apply = ApplyBoard,
     .help = "only the snapshots of this board (any form that\n"
             "--print takes); default: every board"},
};
// clang-format on

const Option* FindOption(std::string_view name) {
    // A linear search in table order that takes exact names only, so "--form" finds nothing.
    // Without the emptiness test, an empty name such as the text before '=' in "=x" would match
    // every row without a short name.
    for (const Option& option : Options)
        if (option.name == name || (!option.shortName.empty() && option.shortName == name))
            return &option;
    return nullptr;
}

/// Help and version answer whatever else the line asks for, even a command chosen before them.
bool Overrides(Command command) {
    // With ParseCommandLine, once one of these is chosen every later command is skipped, and the
    // checks after the argument loop are passed over.
    return command == Command::Help || command == Command::Version;
}

/// An environment variable that stands in for an option when the option is not given.
struct Variable {
    std::string_view name;
    std::string_view option;
    ApplyValue apply;
};

// Every option named here must be a row of Options, because ParseCommandLine dereferences
// FindOption's result for these names. Their errors are weighed in this order.
const Variable Variables[] = {
    {boards::BoardUrlVariable, "--board-url", ApplyBoardUrl},
    {boards::ApiUrlVariable, "--api-url", ApplyApiUrl},
    {ProxyUserVariable, "--proxy-user", ApplyProxyUser},
};

/// Applies the set variables in `variables` to `line`; returns what is wrong with each that does not fit,
/// by its option's name.
std::vector<std::pair<std::string_view, std::string>>
ApplyEnvironment(CommandLine& line, const EnvironmentLookup& environment, std::span<const Variable> variables) {
    // Without a lookup function no variable is read and there are no errors.
    std::vector<std::pair<std::string_view, std::string>> errors;
    if (!environment)
        return errors;
    for (const Variable& variable : variables) {
        // The name is copied because a string_view need not end in a NUL. The temporary lives
        // until the call returns.
        const char* value = environment(std::string(variable.name).c_str());
        // An empty variable counts as unset, as the shell's `VAR= command` intends.
        if (value == nullptr || *value == '\0')
            continue;
        // The message names the variable, but it is filed under the option's name so that
        // ParseCommandLine can tell whether that option was given.
        if (std::string error = variable.apply(line, value, variable.name); !error.empty())
            errors.emplace_back(variable.option, std::move(error));
    }
    return errors;
}

} // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments, const EnvironmentLookup& environment) {
    ParsedCommandLine parsed;
    CommandLine& line = parsed.line;
    // Options override the variables, so a variable that does not fit only matters when its option is
    // not given and the command uses it.
    const auto environmentErrors = ApplyEnvironment(line, environment, Variables);

    std::vector<std::string_view> positionals;
    // The setting options in the order given; an option given twice appears twice, which the later
    // checks tolerate.
    std::vector<const Option*> settings;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-", any text not starting with '-', and everything after "--" (even "--format")
        // is positional.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positionals.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" carries its value; only the name is ever quoted back.
        std::string_view name = argument;
        std::optional<std::string_view> value;
        if (argument.starts_with("--")) {
            if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
            }
        }
        const Option* option = FindOption(name);
        if (option == nullptr) {
            // Only the name is quoted, so a value after '=' is never echoed.
            parsed.error = "unknown option '" + std::string(name) + "'";
            return parsed;
        }
        // For example "--watch=yes".
        if (!option->takesValue && value) {
            parsed.error = std::string(option->name) + " takes no value";
            return parsed;
        }
        if (option->takesValue && !value) {
            if (i + 1 >= arguments.size()) {
                parsed.error = std::string(option->name) + " needs " + std::string(option->valueName);
                return parsed;
            }
            // A command's value is never another option: `--history --format json` lacks its KEYWORD.
            const std::string_view next = arguments[i + 1];
            // Only the next argument's text before any '=' is looked up, so `--history
            // --format=json` is refused. An unknown text is taken as the value: in `--history -x`,
            // "-x" becomes the keyword. Setting options take the next argument without this check,
            // and `--format --watch` fails in ApplyFormat instead.
            if (option->command != Command::None && FindOption(next.substr(0, next.find('='))) != nullptr) {
                parsed.error = std::string(option->name) + " needs " + std::string(option->valueName);
                return parsed;
            }
            // Consumes the value. If the command is skipped just below, as in `--help --history
            // x`, the "x" is still used up and does not become positional.
            value = arguments[++i];
        }

        if (option->command != Command::None) {
            // Help answers whatever else is asked, version all but help; other commands exclude each other.
            const bool replaces = option->command == Command::Help ||
                                  (option->command == Command::Version && line.command != Command::Help);
            // `--help --print` stays help and `--version --help` becomes help, while `--help
            // --version` stays help.
            if (!replaces && Overrides(line.command))
                continue;
            // The same command given twice is allowed, so `--history a --history b` ends with the
            // keyword "b".
            if (!replaces && line.command != Command::None && line.command != option->command) {
                parsed.error = line.commandOption + " and " + std::string(option->name) + " cannot be combined";
                return parsed;
            }
            // A command given again with a value takes the later value, as the other options do.
            if (option->apply != nullptr) {
                if (std::string error = option->apply(line, value.value_or(""), option->name); !error.empty()) {
                    parsed.error = std::move(error);
                    return parsed;
                }
            }
            line.command = option->command;
            // Holds the row's long name, so "-h" is recorded as "--help".
            line.commandOption = std::string(option->name);
            continue;
        }
        // Stored at once, so the last value given wins and the first bad value stops parsing
        // before any later argument is read.
        if (std::string error = option->apply(line, value.value_or(""), option->name); !error.empty()) {
            parsed.error = std::move(error);
            return parsed;
        }
        settings.push_back(option);
    }

    // Help and version skip every check below. Unknown options and bad values were already refused
    // in the loop, but `--help --format json extra` succeeds.
    if (Overrides(line.command))
        return parsed;
    if (line.command == Command::None) {
        parsed.error = "nothing to do: give --print [BOARD], --history KEYWORD or --list-boards";
        return parsed;
    }
    for (const Option* option : settings) {
        // For example `--list-boards --format json` gives "--format does not apply to
        // --list-boards".
        if ((option->appliesTo & Only(line.command)) == 0) {
            parsed.error = std::string(option->name) + " does not apply to " + line.commandOption;
            return parsed;
        }
    }
    for (const auto& [optionName, error] : environmentErrors) {
        const Option* option = FindOption(optionName);
        const bool given = std::find(settings.begin(), settings.end(), option) != settings.end();
        // An option given on the command line has already overwritten what its variable set, so
        // the variable's error no longer matters. It also does not matter when the command does
        // not use that option.
        if (!given && (option->appliesTo & Only(line.command)) != 0) {
            parsed.error = error;
            return parsed;
        }
    }
    if (line.command == Command::Print) {
        if (positionals.size() > 1) {
            parsed.error = "--print takes one BOARD at a time";
            return parsed;
        }
        if (!positionals.empty())
            line.board = std::string(positionals.front());
        // Checked after every argument is read, so `--notify --watch` is accepted in either order.
        if (line.notify && !line.watch) {
            parsed.error = "--notify needs --watch";
            return parsed;
        }
    } else if (line.command == Command::History && !positionals.empty()) {
        // The keyword came from --history's own value, so any positional is extra: `--history foo
        // bar` lands here.
        parsed.error = "--history takes one KEYWORD (quote a keyword that holds spaces)";
        return parsed;
    } else if (line.command == Command::PruneHistory && !positionals.empty()) {
        parsed.error = "--prune-history takes one DAYS";
        return parsed;
    } else if (!positionals.empty()) {
        parsed.error = line.commandOption + " takes no BOARD";
        return parsed;
    }
    return parsed;
}

// Builds the help in two passes: the first makes each row's usage text and finds the widest, and
// the second writes headings and help lines. The widest usage is "    --proxy-user USER:PASS", 26
// characters, so every help line starts in column 30.
std::string HelpText() {
    std::string text = "Usage: tovalen                  open the window\n"
                       "       tovalen --print [BOARD] [OPTION]...\n"
                       "       tovalen --history KEYWORD [--board BOARD] [--format tsv|csv|json]\n"
                       "       tovalen --prune-history DAYS\n"
                       "       tovalen --list-boards\n"
                       "Prints the trending-search boards of Baidu's ranking site for scripts, without a\n"
                       "display: one row a line, tab-separated by default. --print keeps what it prints\n"
                       "in the history, $XDG_DATA_HOME/tovalen/history.sqlite3, as the window keeps what\n"
                       "it shows.\n";

    std::vector<std::string> usages;
    std::size_t width = 0;
    for (const Option& option : Options) {
        // Rows without a short name start with four spaces, the width of "-h, ", so the long names
        // line up.
        std::string usage = option.shortName.empty() ? "    " : std::string(option.shortName) + ", ";
        usage += option.name;
        if (!option.valueName.empty()) {
            // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on " " + std::string(...).
            usage += ' ';
            usage += option.valueName;
        }
        width = std::max(width, usage.size());
        usages.push_back(std::move(usage));
    }
    // Starts empty, so the first row's section always prints a heading. Rows of one section must
    // stay together in the table, or the heading repeats.
    std::string_view section;
    for (std::size_t i = 0; i < std::size(Options); ++i) {
        const Option& option = Options[i];
        if (option.section != section) {
            section = option.section;
            text += "\n";
            text += section;
            text += "\n";
        }
        std::string_view help = option.help;
        // The first help line follows the usage padded to width + 2, making 2 + 26 + 2 = 30
        // characters for the widest row. Continuation lines get width + 4 spaces, the same 30.
        std::string pad = "  " + usages[i] + std::string(width - usages[i].size() + 2, ' ');
        while (true) {
            // On the last line the search returns npos, and substr(0, npos) takes the rest of the
            // text.
            const std::size_t end = help.find('\n');
            text += pad;
            text += help.substr(0, end);
            text += '\n';
            if (end == std::string_view::npos)
                break;
            help.remove_prefix(end + 1);
            pad.assign(width + 4, ' ');
        }
    }
    text += "\nExit status: 0 rows printed (or the history pruned), 1 the board could not be\n"
            "fetched or has no rows, the keyword has no history or the history is not\n"
            "available, 2 a usage error; with --watch, also 1 when no row matched. The\n"
            "manual page tovalen(1) has the details.\n";
    return text;
}

std::string VersionText() {
    // String-literal concatenation, so TOVALEN_VERSION must expand to a string literal.
    return "tovalen " TOVALEN_VERSION "\n";
}

} // namespace tovalen::cli
