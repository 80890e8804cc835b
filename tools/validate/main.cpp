// pellara-validate [--assets DIR]: checks the asset data against the relations the game relies on. Prints one
// line "<file>: <what>" per fault and exits 1 when there is any, 0 otherwise (2 on a bad command line).
#include <cstring>
#include <filesystem>
#include <iostream>

#include "tools/validate/validate.h"

int main(int argc, char** argv) {
    std::filesystem::path assets = PELLARA_DEFAULT_ASSETS;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            assets = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << "usage: pellara-validate [--assets DIR]   (default " << PELLARA_DEFAULT_ASSETS << ")\n";
            return 0;
        } else {
            std::cerr << "pellara-validate: unknown or incomplete option '" << argv[i] << "' (usage: pellara-validate [--assets DIR])\n";
            return 2;
        }
    }
    const auto faults = Pellara::Validate::ValidateAssets(assets);
    for (const auto& f : faults) std::cout << (assets / f.file).string() << ": " << f.what << "\n";
    if (faults.empty()) std::cout << "pellara-validate: " << assets.string() << ": no faults\n";
    return faults.empty() ? 0 : 1;
}
