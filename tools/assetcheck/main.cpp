// pellara-assetcheck [--update] GENERATED_DIR COMMITTED_DIR: exits 1 naming every committed file that differs
// from what the generator wrote to GENERATED_DIR (or that it no longer writes). With --update, copies the
// generated files over the committed ones that differ and removes the stale ones instead.
#include <cstring>
#include <filesystem>
#include <iostream>

#include "tools/assetcheck/asset_compare.h"

int main(int argc, char** argv) {
    const bool update = argc == 4 && std::strcmp(argv[1], "--update") == 0;
    if (argc != 3 && !update) {
        std::cerr << "usage: pellara-assetcheck [--update] GENERATED_DIR COMMITTED_DIR\n";
        return 2;
    }
    const std::string generated = argv[argc - 2], committed = argv[argc - 1];
    std::error_code ec;
    if (!std::filesystem::is_directory(generated, ec)) {
        std::cerr << generated << ": no generated files (build the generator's target first)\n";
        return 1;
    }
    const std::string shown = std::filesystem::path(committed).lexically_normal().generic_string();
    if (update) {
        std::vector<Pellara::Assetcheck::Difference> changed;
        std::string error;
        const bool ok = Pellara::Assetcheck::Update(generated, committed, changed, error);
        for (const auto& d : changed)
            std::cout << shown << "/" << d.path << (d.stale ? ": removed\n" : ": updated\n");
        if (!ok) {
            std::cerr << error << "\n";
            return 1;
        }
        return 0;
    }
    const auto differences = Pellara::Assetcheck::Compare(generated, committed);
    for (const auto& d : differences) std::cerr << shown << "/" << d.path << ": " << d.what << "\n";
    if (differences.empty()) return 0;
    std::cerr << differences.size() << " committed file(s) out of step with " << generated
              << "; to commit the generated ones, build the target pellara_update_assets\n";
    return 1;
}
