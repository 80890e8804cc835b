#pragma once
// The running program: builds the world with every engine module, the store and the assets, loads the level
// scene and drives the frame loop until it is asked to stop.
#include <memory>

#include "app/options.h"

namespace pellara_app {

class Program {
public:
    explicit Program(Options options);
    ~Program();
    // Exit status: 0 on a clean end, 1 when the data could not be loaded, 2 when an option names what the data
    // does not hold (a hand).
    int Run();

private:
    struct Parts;
    Options options_;
    std::unique_ptr<Parts> parts_;
};

} // namespace pellara_app
