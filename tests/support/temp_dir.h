#pragma once
// A throw-away folder for one test (a store, written data files, what a tool leaves behind), removed with the
// object. Each gets a fresh name, so parallel test programs never share one.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace test_support {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "pellara-test") {
        std::random_device rd;
        // create_directory is false for a name already taken (and throws when the folder cannot be made).
        do {
            path_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; } // NOLINT: a folder is its path

    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }
    std::string str() const { return path_.string(); }

    // Empties the folder, for the next case of a table.
    void Clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
    }
    // Writes `text` to `rel` below the folder, making the folders on the way.
    void Write(const std::string& rel, const std::string& text) const {
        const std::filesystem::path p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // The whole of `rel` below the folder; empty when it cannot be read.
    std::string Read(const std::string& rel) const {
        std::ifstream in(path_ / rel, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path path_;
};

} // namespace test_support
