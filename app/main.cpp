/*
 * Parses the command line, answers a faulty one, --help and --version on the spot, and otherwise
 * lets a Program run with the options and supply the exit status.
 */
#include <cstdio>

#include "app/options.h"
#include "app/program.h"

int main(int argc, char** argv) {
    // Installed first, since an unhandled SIGUSR1 or SIGUSR2 would end the process.
    pellara_app::InstallSignalHandlers();
    std::vector<std::string> args(argv + 1, argv + argc);
    pellara_app::ParseResult parsed = pellara_app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "pellara: %s\n\n%s", parsed.error.c_str(), pellara_app::UsageText().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s", pellara_app::UsageText().c_str());
        return 0;
    }
    if (parsed.options.version) {
        std::printf("pellara %s\n", PELLARA_VERSION);
        return 0;
    }
    pellara_app::Program program(parsed.options);
    return program.Run();
}
