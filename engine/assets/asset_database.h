#pragma once
// Loads resources by path without extension (and whole folders) from the assets folder, with a cache.
// Each resource type has a loader keyed by file extension; modules register theirs (audio: .wav clips,
// anim: .controller and .anim, ...). Built in: .json/.txt text, .png textures and sprites, .mat materials,
// .prefab templates, .scene scenes. A broken file logs its path and the JSON pointer of the fault and loads as null.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {

class Log;

struct AssetFile {
    std::string path;     // relative, without extension (the cache key)
    std::string fullPath; // on disk
    std::string bytes;    // file contents
};

class AssetDatabase {
public:
    // `root`: the assets folder. Errors go to `log`.
    AssetDatabase(std::string root, Log& log);
    ~AssetDatabase();

    using Loader = std::function<std::shared_ptr<Asset>(const AssetFile& file, AssetDatabase& db)>;
    // Files with `extension` (".wav") load as `type` through `loader`. Several extensions may share a type.
    void RegisterLoader(std::type_index type, const std::string& extension, Loader loader);

    // The resource at `path` (no extension) as `type`, cached; null (and one error line) when the file
    // exists but is broken, null without a line when there is no such file.
    std::shared_ptr<Asset> Load(const std::string& path, std::type_index type);
    template <class T> std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(Load(path, typeid(T)));
    }
    // Every resource of `type` directly in folder `folder`, in file-name order.
    std::vector<std::shared_ptr<Asset>> LoadAll(const std::string& folder, std::type_index type);
    template <class T> std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAll(folder, typeid(T))) out.push_back(std::static_pointer_cast<T>(a));
        return out;
    }
    bool Exists(const std::string& path, std::type_index type) const;
    // Drops cached resources that nothing else holds.
    void UnloadUnused();
    // Keeps `asset` in the cache under its path as `type` (generated resources).
    void Add(std::type_index type, std::shared_ptr<Asset> asset);

    const std::string& root() const { return root_; }
    Log& log() { return log_; }
    // A data file that cannot be used: logs "<file>: <pointer>: <message>" at error level and counts it.
    void ReportError(const std::string& file, const std::string& pointer, const std::string& message);
    // The same for a file whose reader (a module parsing a text resource) has logged `line` itself.
    void CountBrokenFile(const std::string& line);
    // Broken files reported so far; the program stops with an error when there is one.
    size_t BrokenFileCount() const { return brokenFiles_; }
    // The most recent error line of this database.
    const std::string& LastError() const { return lastError_; }

private:
    struct LoaderEntry {
        std::type_index type;
        std::string extension;
        Loader loader;
    };
    std::string FindFile(const std::string& path, std::type_index type, const LoaderEntry** loader) const;

    std::string root_;
    Log& log_;
    std::vector<LoaderEntry> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache_;
    std::string lastError_;
    size_t brokenFiles_ = 0;
};

// How PNG files load as textures (and sprites): decoded into pixels, or only their size read from the header,
// leaving the texture without pixels (not readable) for a run that draws nothing.
enum class ImageDecoding { Pixels, SizeOnly };
// Registers the built-in loaders: text (.json, .txt as TextAsset), PNG (.png as Texture and as Sprite), materials
// (.mat), templates (.prefab) and scenes (.scene).
void RegisterStandardLoaders(AssetDatabase& db, ImageDecoding images = ImageDecoding::Pixels);

} // namespace engine
