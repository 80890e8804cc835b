/*
 * Turns the argument list into Options, or into one error message for the caller to print.
 * ParseOptions walks the list with an ArgCursor, looks each option up in kOptions and lets the
 * reader found there take and check its value. A reader that fails leaves its message in the
 * cursor and ends the walk, so the options are complete only when the error is empty. What depends
 * on several options is checked after the walk, when their order no longer matters.
 */
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"

namespace pellara_app {

namespace {
// Accepts the text only if the number fills it: "12x" stops before the end, an empty text or one
// too large for long long sets ec, and "+5" or " 5" is refused because from_chars skips neither
// sign nor space. On failure out keeps its value.
bool ParseCount(const std::string& text, long long max, long long& out) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > max) return false;
    out = v;
    return true;
}

// "a,b" into {"a", "b"}; false unless there are exactly two names or numbers.
bool ParseHandPair(const std::string& text, std::vector<std::string>& out) {
    // Splits at the first comma only. In "a,b,c" the second part is "b,c", whose comma then fails
    // the letter-or-digit test, as a space after the comma would. Whether a hand of that name
    // exists is settled later, against the loaded level.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    std::vector<std::string> pair = {text.substr(0, comma), text.substr(comma + 1)};
    for (const std::string& hand : pair) {
        if (hand.empty()) return false;
        for (char c : hand)
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    out = std::move(pair);
    return true;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test must come first: with a shorter s the subtraction would wrap around, as sizes
    // are unsigned.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

// Kept apart from kOptions, so a new option needs an entry in both.
std::string UsageText() {
    return "Usage: pellara [options]\n"
           "  --headless            run without a window or sound device; nothing is drawn\n"
           "  --autoplay N          a built-in player plays N levels and prints one line per level\n"
           "  --seed S              seed of every random draw (reproducible runs)\n"
           "  --data-dir DIR        where the store, logs and SDK logs are kept\n"
           "  --assets DIR          the assets folder\n"
           "  --frames N            stop after N frames\n"
           "  --screenshot FILE     write the last frame to FILE (.png); headless, the one frame drawn\n"
           "  --input-script FILE   play the taps and checks of FILE into the run (see the README)\n"
           "  --api-base URL        base address of the games API (ends in /v)\n"
           "  --log-level L         info, warning or error\n"
           "  --dev-build           a test build: keeps diagnostic switches, honours a forced A/B sample\n"
           "  --level N             start at level N, which plays the N-th map (past the last map, a drawn one)\n"
           "  --hands RIGHT,LEFT    the autoplay player takes these hands in the lab, open or not: names\n"
           "                        (kraken, crab, werewolf, ...) or capsule numbers from 1\n"
           "  --no-aim              the autoplay player fires without aiming (does a map ask for aim?)\n"
           "  --level-deadline S    the autoplay player reports being stuck when a level lasts S game seconds\n"
           "                        (default 600)\n"
           "  --list-hands          print the hands --hands takes (number and name) and stop\n"
           "  --help, --version\n";
}

namespace {
// The arguments, the option being read and the position of the next argument. A reader that fails leaves its
// message in `error`.
struct ArgCursor {
    // Holds a reference, so the argument list must outlive the cursor.
    explicit ArgCursor(const std::vector<std::string>& arguments) : args(arguments) {}

    const std::vector<std::string>& args;
    size_t next = 0;
    std::string option;
    std::string error;

    // Returns false so that a reader can end with "check || Fail(message)".
    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }
    // The argument after the option.
    bool Value(std::string& out) {
        if (next >= args.size()) return Fail("option " + option + " needs a value");
        // Takes whatever comes next, even another option: "--seed --headless" reads "--headless"
        // as the seed, which then fails as a number.
        out = args[next++];
        return true;
    }
    // A whole number in [0, max].
    bool Count(long long max, long long& out) {
        std::string text;
        if (!Value(text)) return false;
        if (ParseCount(text, max, out)) return true;
        return Fail("option " + option + " needs a whole number from 0 to " + std::to_string(max) + ", not '" +
                    text + "'");
    }
    // The cast loses nothing as long as max fits T, so each caller has to pass a limit its field
    // can hold.
    template <class T> bool CountInto(long long max, T& out) {
        long long n = 0;
        if (!Count(max, n)) return false;
        out = static_cast<T>(n);
        return true;
    }
    // A value that may not be empty; `what` names what it is ("a folder").
    bool NonEmpty(std::string& out, const std::string& what) {
        if (!Value(out)) return false;
        return !out.empty() || Fail("option " + option + " needs " + what);
    }
};

using OptionReader = bool (*)(ArgCursor&, Options&);

// Readers are lambdas without captures, which convert to plain function pointers and let the table
// be constexpr.
struct NamedOption {
    std::string_view name;
    OptionReader read;
};

// Every option and how its value is read and checked.
constexpr NamedOption kOptions[] = {
    {"--headless", [](ArgCursor&, Options& o) { o.headless = true; return true; }},
    {"--dev-build", [](ArgCursor&, Options& o) { o.devBuild = true; return true; }},
    {"--help", [](ArgCursor&, Options& o) { o.help = true; return true; }},
    {"-h", [](ArgCursor&, Options& o) { o.help = true; return true; }},
    {"--version", [](ArgCursor&, Options& o) { o.version = true; return true; }},
    {"--no-aim", [](ArgCursor&, Options& o) { o.noAim = true; return true; }},
    {"--list-hands", [](ArgCursor&, Options& o) { o.listHands = true; return true; }},
    {"--autoplay", [](ArgCursor& c, Options& o) { return c.CountInto(100000, o.autoplay); }},
    {"--frames", [](ArgCursor& c, Options& o) { return c.CountInto(1000000000, o.frames); }},
    {"--seed",
     [](ArgCursor& c, Options& o) {
         // The field is optional, so "--seed 0" fixes the seed at 0, while no --seed leaves it
         // empty and the program draws one at random.
         unsigned seed = 0;
         if (!c.CountInto(4294967295LL, seed)) return false;
         o.seed = seed;
         return true;
     }},
    {"--data-dir", [](ArgCursor& c, Options& o) { return c.NonEmpty(o.dataDir, "a folder"); }},
    {"--assets", [](ArgCursor& c, Options& o) { return c.NonEmpty(o.assetsDir, "a folder"); }},
    {"--input-script", [](ArgCursor& c, Options& o) { return c.NonEmpty(o.inputScript, "a file"); }},
    {"--screenshot",
     [](ArgCursor& c, Options& o) {
         if (!c.Value(o.screenshot)) return false;
         // The comparison is case-sensitive: "a.PNG" is refused.
         return EndsWith(o.screenshot, ".png") ||
                c.Fail("option --screenshot needs a file name ending in .png, not '" + o.screenshot + "'");
     }},
    {"--api-base",
     [](ArgCursor& c, Options& o) {
         if (!c.Value(o.apiBase)) return false;
         return o.apiBase.rfind("http://", 0) == 0 || o.apiBase.rfind("https://", 0) == 0 ||
                c.Fail("option --api-base needs an http:// or https:// address, not '" + o.apiBase + "'");
     }},
    {"--level",
     [](ArgCursor& c, Options& o) {
         std::string text;
         if (!c.Value(text)) return false;
         long long n = 0;
         // Zero is refused because a level of 0 in Options means the stored progress.
         if (!ParseCount(text, 100000, n) || n < 1)
             return c.Fail("option --level needs a level from 1 to 100000, not '" + text + "'");
         o.level = static_cast<int>(n);
         return true;
     }},
    {"--level-deadline",
     [](ArgCursor& c, Options& o) {
         std::string text;
         if (!c.Value(text)) return false;
         long long n = 0;
         if (!ParseCount(text, 1000000, n) || n < 1)
             return c.Fail("option --level-deadline needs game seconds from 1 to 1000000, not '" + text + "'");
         o.levelDeadline = static_cast<int>(n);
         return true;
     }},
    {"--hands",
     [](ArgCursor& c, Options& o) {
         std::string text;
         if (!c.Value(text)) return false;
         return ParseHandPair(text, o.hands) ||
                c.Fail("option --hands needs two hands, RIGHT,LEFT (names like kraken or numbers), not '" + text +
                       "'");
     }},
    {"--log-level",
     [](ArgCursor& c, Options& o) {
         if (!c.Value(o.logLevel)) return false;
         // Only tests the name; the text itself is kept, and parsed again when the world's log is
         // set up.
         engine::LogLevel level;
         return engine::ParseLogLevel(o.logLevel, level) ||
                c.Fail("option --log-level needs info, warning or error, not '" + o.logLevel + "'");
     }},
};

// Matches the whole argument, so "--seed=5" is an unknown option; the value has to be a separate
// argument.
OptionReader FindReader(const std::string& option) {
    for (const NamedOption& o : kOptions)
        if (o.name == option) return o.read;
    return nullptr;
}
} // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    ArgCursor cursor(args);
    while (cursor.next < args.size()) {
        // Steps past the option before its reader runs, so that Value finds the argument after it.
        // A repeated option overwrites the earlier one: "--frames 5 --frames 9" gives 9.
        cursor.option = args[cursor.next++];
        const OptionReader read = FindReader(cursor.option);
        if (!read) {
            r.error = "unknown option '" + cursor.option + "'";
            return r;
        }
        if (!read(cursor, o)) {
            r.error = cursor.error;
            return r;
        }
    }
    // Checked after the loop so that --autoplay may come before or after these options.
    // "--autoplay 0" counts as no player. levelDeadline is tested for being set, not for its
    // number. With several of them given, the message names only the first in the order tested
    // here.
    if ((!o.hands.empty() || o.noAim || o.levelDeadline) && o.autoplay == 0)
        r.error = std::string("option ") + (!o.hands.empty() ? "--hands" : o.noAim ? "--no-aim" : "--level-deadline") +
                  " is for the autoplay player: add --autoplay N";
    return r;
}

std::string DefaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the result would be "/pellara",
    // at the root.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/pellara";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/pellara";
    // With neither variable the folder is relative, so it depends on the directory the program is
    // started from.
    return ".pellara";
}

} // namespace pellara_app
