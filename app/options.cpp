#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "engine/core/log.h"

namespace pellara_app {

namespace {
bool ParseCount(const std::string& text, long long max, long long& out) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > max) return false;
    out = v;
    return true;
}

// "a,b" into {"a", "b"}; false unless there are exactly two names or numbers.
bool ParseHandPair(const std::string& text, std::vector<std::string>& out) {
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
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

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

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    bool deadlineGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) {
                r.error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto count = [&](long long max, long long& out) -> bool {
            std::string text;
            if (!value(text)) return false;
            if (!ParseCount(text, max, out)) {
                r.error = "option " + a + " needs a whole number from 0 to " + std::to_string(max) + ", not '" + text + "'";
                return false;
            }
            return true;
        };
        long long n = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--dev-build") o.devBuild = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--autoplay") {
            if (!count(100000, n)) return r;
            o.autoplay = static_cast<int>(n);
        } else if (a == "--frames") {
            if (!count(1000000000, n)) return r;
            o.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!count(4294967295LL, n)) return r;
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
            if (o.dataDir.empty()) {
                r.error = "option --data-dir needs a folder";
                return r;
            }
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return r;
            if (o.assetsDir.empty()) {
                r.error = "option --assets needs a folder";
                return r;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
            if (!EndsWith(o.screenshot, ".png")) {
                r.error = "option --screenshot needs a file name ending in .png, not '" + o.screenshot + "'";
                return r;
            }
        } else if (a == "--input-script") {
            if (!value(o.inputScript)) return r;
            if (o.inputScript.empty()) {
                r.error = "option --input-script needs a file";
                return r;
            }
        } else if (a == "--api-base") {
            if (!value(o.apiBase)) return r;
            if (o.apiBase.rfind("http://", 0) != 0 && o.apiBase.rfind("https://", 0) != 0) {
                r.error = "option --api-base needs an http:// or https:// address, not '" + o.apiBase + "'";
                return r;
            }
        } else if (a == "--level") {
            std::string text;
            if (!value(text)) return r;
            if (!ParseCount(text, 100000, n) || n < 1) {
                r.error = "option --level needs a level from 1 to 100000, not '" + text + "'";
                return r;
            }
            o.level = static_cast<int>(n);
        } else if (a == "--hands") {
            std::string text;
            if (!value(text)) return r;
            if (!ParseHandPair(text, o.hands)) {
                r.error = "option --hands needs two hands, RIGHT,LEFT (names like kraken or numbers), not '" + text + "'";
                return r;
            }
        } else if (a == "--level-deadline") {
            std::string text;
            if (!value(text)) return r;
            if (!ParseCount(text, 1000000, n) || n < 1) {
                r.error = "option --level-deadline needs game seconds from 1 to 1000000, not '" + text + "'";
                return r;
            }
            o.levelDeadline = static_cast<int>(n);
            deadlineGiven = true;
        } else if (a == "--no-aim") {
            o.noAim = true;
        } else if (a == "--list-hands") {
            o.listHands = true;
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return r;
            engine::LogLevel level;
            if (!engine::ParseLogLevel(o.logLevel, level)) {
                r.error = "option --log-level needs info, warning or error, not '" + o.logLevel + "'";
                return r;
            }
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    if ((!o.hands.empty() || o.noAim || deadlineGiven) && o.autoplay == 0)
        r.error = std::string("option ") + (!o.hands.empty() ? "--hands" : o.noAim ? "--no-aim" : "--level-deadline") +
                  " is for the autoplay player: add --autoplay N";
    return r;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/pellara";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/pellara";
    return ".pellara";
}

} // namespace pellara_app
