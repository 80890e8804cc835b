/*
 * Maps an extensionless path and a type to a file, runs the loader registered for that pair of
 * type and extension, and caches the result. Load and Exists share FindFile, and LoadAll collects
 * paths and then goes through Load, so the same cache serves them. Failures are counted and kept
 * as the last error line, and they are not cached, so a later Load tries the file again.
 */
#include "engine/assets/asset_database.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

AssetDatabase::AssetDatabase(std::string root, Log& log) : root_(std::move(root)), log_(log) {}

AssetDatabase::~AssetDatabase() = default;

// Registration order is search order: when two extensions of a type both exist for a path, the one
// registered first is loaded.
void AssetDatabase::RegisterLoader(std::type_index type, const std::string& extension, Loader loader) {
    loaders_.push_back({type, extension, std::move(loader)});
}

namespace {
// Paths come from data files: keep them inside the assets folder.
bool IsSafeRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    // Compares whole path components, so "a..b" passes while "a/../b" is refused.
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

// One read into a buffer of the file's size (a stream copy through a string stream costs as much again).
bool ReadFile(const std::string& file, std::string& out) {
    // Opening at the end makes tellg return the size; the read must then seek back to 0.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(out.data(), size);
    // A short read counts as failure; an empty file succeeds with no bytes.
    return in.gcount() == size;
}
} // namespace

std::string AssetDatabase::FindFile(const std::string& path, std::type_index type, const LoaderEntry** loader) const {
    if (!IsSafeRelativePath(path)) return {};
    for (const LoaderEntry& entry : loaders_) {
        if (entry.type != type) continue;
        std::string full = root_ + "/" + path + entry.extension;
        // With an error_code, a path the system cannot query counts as absent instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(full, ec)) {
            *loader = &entry;
            return full;
        }
    }
    return {};
}

bool AssetDatabase::Exists(const std::string& path, std::type_index type) const {
    if (cache_.count({type, path})) return true;
    const LoaderEntry* loader = nullptr;
    return !FindFile(path, type, &loader).empty();
}

std::shared_ptr<Asset> AssetDatabase::Load(const std::string& path, std::type_index type) {
    // The type is part of the key, so one .png can be cached both as a Texture and as a Sprite.
    if (auto it = cache_.find({type, path}); it != cache_.end()) return it->second;
    const LoaderEntry* loader = nullptr;
    const std::string full = FindFile(path, type, &loader);
    if (full.empty()) return nullptr;
    AssetFile file{path, full, {}};
    if (!ReadFile(full, file.bytes)) {
        ReportError(full, "", "cannot be read");
        return nullptr;
    }
    // `loader` points into loaders_, so a loader must not register another one while it runs.
    std::shared_ptr<Asset> asset = loader->loader(file, *this);
    // No line is logged here: a loader that returns null has to report the reason itself.
    if (!asset) return nullptr;
    asset->SetIdentity(path);
    cache_[{type, path}] = asset;
    return asset;
}

std::vector<std::shared_ptr<Asset>> AssetDatabase::LoadAll(const std::string& folder, std::type_index type) {
    std::vector<std::string> paths;
    const std::string base = folder.empty() ? root_ : root_ + "/" + folder;
    std::error_code ec;
    if (!folder.empty() && !IsSafeRelativePath(folder)) return {};
    if (!fs::is_directory(base, ec)) return {};
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Lexical: the walk yields paths under root_ as written, and a canonical form costs system calls.
        const std::string rel = it->path().lexically_relative(root_).generic_string();
        for (const LoaderEntry& entry : loaders_) {
            if (entry.type != type) continue;
            const std::string& ext = entry.extension;
            // Strips the extension: "Sounds/Win.wav" becomes "Sounds/Win", relative to the root
            // and so usable as a Load path.
            if (rel.size() > ext.size() && rel.compare(rel.size() - ext.size(), ext.size(), ext) == 0) {
                paths.push_back(rel.substr(0, rel.size() - ext.size()));
                break;
            }
        }
    }
    // Directory order is unspecified, so sorting makes the result repeatable; it also puts equal
    // paths side by side for unique, as when "a.json" and "a.txt" both give "a".
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<std::shared_ptr<Asset>> out;
    for (const std::string& p : paths)
        if (auto a = Load(p, type)) out.push_back(std::move(a));
    return out;
}

void AssetDatabase::UnloadUnused() {
    // A count of 1 means only the cache holds it. A texture held by a material dropped in this
    // same pass may stay until the next call.
    std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void AssetDatabase::Add(std::type_index type, std::shared_ptr<Asset> asset) {
    // The asset needs its identity set beforehand. An entry with the same type and path is
    // replaced.
    cache_[{type, asset->path()}] = std::move(asset);
}

void AssetDatabase::ReportError(const std::string& file, const std::string& pointer, const std::string& message) {
    lastError_ = file + (pointer.empty() ? "" : ": " + pointer) + ": " + message;
    ++brokenFiles_;
    log_.Error(lastError_);
}

void AssetDatabase::CountBrokenFile(const std::string& line) {
    lastError_ = line;
    ++brokenFiles_;
}

} // namespace engine
