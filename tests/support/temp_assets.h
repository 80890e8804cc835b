/*
 * Makes a randomly named folder under the system's temporary directory, which a test fills file by
 * file through Write.
 */
#pragma once
// A throw-away assets folder for one test, removed with the object.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

struct TempAssets {
    std::filesystem::path root;
    TempAssets() {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("pellara-assets-" + std::to_string(rd()));
        std::filesystem::create_directories(root);
    }
    ~TempAssets() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Write(const std::string& rel, const std::string& text) const {
        auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};
