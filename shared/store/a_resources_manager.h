#pragma once
// AResourcesManager: loads packaged resources by path (single items, numbered series, whole folders keyed by
// name, JSON text files), with a switchable diagnostic log.
//
// The class is static, but the engine keeps no hidden globals: the program binds it to its asset database
// with Bind(). While unbound every load finds nothing. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Asset;
class AssetDatabase;
class Log;
} // namespace engine

namespace Pellara {

class AResourcesManager {
public:
    // Binds the asset database and the log (nullptr unbinds). Both must outlive the binding.
    static void Bind(engine::AssetDatabase* assets, engine::Log* log);
    // The resource log speaks when the application is not running (tools) or when the kit's configuration
    // lists the resource-load category; the kit and the tools set it.
    static void SetLogEnabled(bool enabled);
    static bool LogEnabled();

    template <class T> static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadAsset(path, typeid(T)));
    }
    // Forgets the loaded resource at `path`: holders keep theirs, the next Load reads the file again.
    template <class T> static void Unload(const std::string& path) { UnloadAsset(path, typeid(T)); }
    // `path` followed by startIndex, startIndex + 1, ... up to the first number that does not exist.
    template <class T> static std::vector<std::shared_ptr<T>> LoadIterator(const std::string& path, int startIndex) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadSeries(path, startIndex, typeid(T))) out.push_back(std::static_pointer_cast<T>(a));
        return out;
    }
    // Every resource of type T under the folder, keyed by its own name (a later duplicate name wins).
    template <class T> static std::map<std::string, std::shared_ptr<T>> LoadDictionary(const std::string& path) {
        std::map<std::string, std::shared_ptr<T>> out;
        for (auto& [name, a] : LoadFolder(path, typeid(T))) out[name] = std::static_pointer_cast<T>(a);
        return out;
    }
    // The text file converted to T; T{} when the file is missing (a warning) or its text does not convert (an
    // error naming the file).
    template <class T> static T LoadJson(const std::string& file) {
        T out{};
        const nlohmann::json j = ReadJson(file);
        if (j.is_discarded()) return out;
        try {
            out = j.get<T>();
        } catch (const nlohmann::json::exception& e) {
            ReportConvertError(file, e.what());
            out = T{};
        }
        return out;
    }
    static void UnloadUnusedAssets();
    template <class T> static void DebugCheckNbResources(const std::string&, int) {}
    // "[Hubwork - Ressource Loader] " + message at information level, when the resource log is on.
    static void DebugLog(const std::string& message);

private:
    static std::shared_ptr<engine::Asset> LoadAsset(const std::string& path, std::type_index type);
    static void UnloadAsset(const std::string& path, std::type_index type);
    static std::vector<std::shared_ptr<engine::Asset>> LoadSeries(const std::string& path, int start, std::type_index type);
    static std::vector<std::pair<std::string, std::shared_ptr<engine::Asset>>> LoadFolder(const std::string& path,
                                                                                        std::type_index type);
    // The parsed file, or a discarded value when it is missing or broken (both logged).
    static nlohmann::json ReadJson(const std::string& file);
    static void ReportConvertError(const std::string& file, const std::string& what);
};

// The short name of a resource class ("AudioClip" for engine::AudioClip).
std::string ShortTypeName(std::type_index type);

} // namespace Pellara
