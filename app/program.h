#pragma once
// The running program: builds the world with every engine module, the store and the assets, loads the level
// scene and drives the frame loop until it is asked to stop.
#include <memory>

#include "app/options.h"

namespace pellara_app {

// SIGINT and SIGTERM end the run cleanly, SIGUSR1 and SIGUSR2 send it to the background and back; a signal that
// arrives before the frame loop waits for it. Called first thing in main.
void InstallSignalHandlers();

class Program {
public:
    explicit Program(Options options);
    ~Program();
    // Exit status: 0 on a clean end, 1 when the data could not be loaded.
    int Run();

private:
    struct Parts;
    Options options_;
    std::unique_ptr<Parts> parts_;
};

} // namespace pellara_app
