#pragma once
// The running program: builds the world with every engine module, the store and the assets, loads the level
// scene and drives the frame loop until it is asked to stop.
#include <memory>
#include <string>

#include "app/options.h"

namespace engine {
class World;
}

namespace pellara_app {

// SIGINT and SIGTERM end the run cleanly, SIGUSR1 and SIGUSR2 send it to the background and back; a signal that
// arrives before the frame loop waits for it. Called first thing in main.
void InstallSignalHandlers();

class Program {
public:
    explicit Program(Options options);
    ~Program();
    // Exit status: 0 on a clean end, 1 when the data could not be loaded, 2 when an option names what the data
    // does not hold (a hand).
    int Run();

    // For benchmarks that drive the frames themselves: builds everything Run() runs (the world, its modules,
    // the kit, the level scene and the autoplay player) and returns 0, or the exit status when it cannot.
    int Load();
    // The world Load() built; valid from then until the program goes.
    engine::World& world();

private:
    struct Runtime;
    struct FrameLoopResult {
        int frames = 0;         // frames of the game, not counting those in the background
        double seconds = 0;     // wall time of those frames
        bool brokenData = false; // a data file was found broken
    };

    // The steps of Load(), in order.
    bool CreateDataDir(const std::string& dataDir);
    void ChooseHeadless();
    void CreateWorld(const std::string& dataDir);
    void OpenStore(const std::string& dataDir);
    void OpenAssets(const std::string& assetsDir);
    void StartPlatform(const std::string& dataDir);
    void StartScreen();
    bool StartModules(const std::string& assetsDir, const std::string& dataDir);
    int LoadLevel(const std::string& assetsDir);
    int StartPlayers();
    bool DrawsNothing() const;

    // The steps of Run() after Load().
    FrameLoopResult RunFrames();
    bool SaveScreenshot(int frames);

    bool BrokenData();
    int ListHands();
    Options options_;
    std::unique_ptr<Runtime> runtime_;
};

} // namespace pellara_app
