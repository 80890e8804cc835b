#pragma once
// The program's command line.
#include <optional>
#include <string>
#include <vector>

namespace pellara_app {

struct Options {
    bool headless = false;
    int autoplay = 0;           // levels the built-in player plays; 0: none
    std::optional<unsigned> seed;
    std::string dataDir;        // empty: the user's data folder
    std::string assetsDir;      // empty: found next to the program
    int frames = 0;             // 0: run until quit
    std::string screenshot;     // PNG written from the last frame
    std::string inputScript;    // touches and checks played into the run (app/input_script.h); empty: none
    std::string apiBase;        // games API base address; empty: the configuration's
    std::string logLevel = "info";
    bool devBuild = false;
    // --hands RIGHT,LEFT: the hands the autoplay player takes (names or indices, checked against the data once
    // it is loaded); empty: it chooses as a player would.
    std::vector<std::string> hands;
    int level = 0;              // the level to start at, from 1; 0: the stored progress
    bool noAim = false;         // the autoplay player fires without aiming
    // Game seconds a level may last before the autoplay player reports being stuck; none: its default (600).
    std::optional<int> levelDeadline;
    bool listHands = false;     // print the hands --hands takes and stop
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line is valid
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

// The data folder used when --data-dir is not given: $XDG_DATA_HOME/pellara, else ~/.local/share/pellara.
std::string DefaultDataDir();

} // namespace pellara_app
