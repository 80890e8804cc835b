/*
 * Loads assets by path through a database and a log that Bind stores in file-level pointers shared
 * by the loaders. The typed templates of the class call the untyped functions here with a
 * type_index and cast the results back. With no database bound, loads give null, empty or
 * discarded results, so Bind has to come before the first load. Series and folder loads report
 * their counts through the switchable DebugLog, while JSON problems go to the bound log whatever
 * the switch says.
 */
#include "shared/store/a_resources_manager.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/assets/asset_database.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace Pellara {

namespace {
engine::AssetDatabase* boundAssets = nullptr;
engine::Log* boundLog = nullptr;
bool logEnabled = false;

void LogLoaded(const std::string& path, size_t count, std::type_index type) {
    AResourcesManager::DebugLog("[" + path + "] : " + std::to_string(count) + " " + ShortTypeName(type) + " load !");
}
} // namespace

std::string ShortTypeName(std::type_index type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below once name holds a copy.
    // On failure the pointer is null, which free accepts, and the mangled name is used instead.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

void AResourcesManager::Bind(engine::AssetDatabase* assets, engine::Log* log) {
    boundAssets = assets;
    boundLog = log;
}

void AResourcesManager::SetLogEnabled(bool enabled) { logEnabled = enabled; }
bool AResourcesManager::LogEnabled() { return logEnabled; }

void AResourcesManager::DebugLog(const std::string& message) {
    if (logEnabled && boundLog) boundLog->Info("[Hubwork - Ressource Loader] " + message);
}

std::shared_ptr<engine::Asset> AResourcesManager::LoadAsset(const std::string& path, std::type_index type) {
    return boundAssets ? boundAssets->Load(path, type) : nullptr;
}

std::vector<std::shared_ptr<engine::Asset>> AResourcesManager::LoadSeries(const std::string& path, int start,
                                                                          std::type_index type) {
    std::vector<std::shared_ptr<engine::Asset>> out;
    for (int i = start; boundAssets; ++i) {
        // With path "Level" and start 1 this asks for Level1, Level2 and so on. A gap ends the
        // series: without Level3, an existing Level4 is not reached.
        auto a = boundAssets->Load(path + std::to_string(i), type);
        if (!a) break;
        out.push_back(std::move(a));
    }
    LogLoaded(path, out.size(), type);
    return out;
}

std::vector<std::pair<std::string, std::shared_ptr<engine::Asset>>> AResourcesManager::LoadFolder(const std::string& path,
                                                                                                 std::type_index type) {
    std::vector<std::pair<std::string, std::shared_ptr<engine::Asset>>> out;
    if (boundAssets)
        for (auto& a : boundAssets->LoadAll(path, type)) out.emplace_back(a->name(), a);
    LogLoaded(path, out.size(), type);
    return out;
}

nlohmann::json AResourcesManager::ReadJson(const std::string& file) {
    auto text = boundAssets ? boundAssets->Load<engine::TextAsset>(file) : nullptr;
    if (!text) {
        if (boundLog) boundLog->Warning("[JSON]: " + file + " not found !");
        // Discarded differs from a JSON null, so LoadJson can tell a failed read from a file whose
        // content is null.
        return nlohmann::json::value_t::discarded;
    }
    nlohmann::json j;
    if (engine::JsonTextError error; !engine::ReadJsonText(text->text, j, error)) {
        ReportConvertError(file, error.Describe());
        return nlohmann::json::value_t::discarded;
    }
    return j;
}

void AResourcesManager::ReportConvertError(const std::string& file, const std::string& what) {
    if (boundLog) boundLog->Error("[Hubwork - Ressource Loader] " + file + ": " + what);
}

void AResourcesManager::UnloadUnusedAssets() {
    if (boundAssets) boundAssets->UnloadUnused();
}

} // namespace Pellara
