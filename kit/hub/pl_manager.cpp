/*
 * Creates the kit's hub from its template, then passes launch and level events on to the managers
 * registered on it. ExecutePLManager instantiates the template and reads back the static instance
 * that Awake has set by then. Start counts the launch, and the level calls work as pairs:
 * OnGameStarted raises _hasGameStarted, and FinishGame, the shared end of the OnGameFinished
 * overloads, lowers it. Manager pointers are tested before use, so an absent manager only drops
 * its share of the work.
 */
#include "kit/hub/pl_manager.h"

#include <charconv>

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace Pellara::Hubwork {

namespace {
std::optional<bool> g_testBuildOverride;

constexpr int LAUNCH_EVENT_COUNT = 20;
constexpr const char* LAUNCH_EVENT = "20_game_launch";

// The float's shortest decimal form as a JSON number, so a score of 12.3f reads 12.3, not 12.300000190734863.
nlohmann::json ScoreNumber(float score) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, score);
    double value = 0;
    if (std::from_chars(text, written.ptr, value).ec != std::errc()) return score;
    return value;
}
} // namespace

engine::Ref<PLManager> PLManager::instance;

bool PLManager::IsTestBuild() {
    // The override wins over the build macro too, so a test can force false in a debug build.
    if (g_testBuildOverride) return *g_testBuildOverride;
#ifdef PELLARA_DEBUG_BUILD
    return true;
#else
    // The platform is reached through the hub's world, so without a hub the answer here is false.
    // Awake therefore sets the instance before it asks.
    const engine::Platform* platform = instance ? instance->world().Service<engine::Platform>() : nullptr;
    return platform && (platform->GetInstallMode() == engine::InstallMode::DeveloperBuild || platform->DebugBuild());
#endif
}

void PLManager::SetTestBuildOverride(std::optional<bool> value) { g_testBuildOverride = value; }

void PLManager::Awake() {
    // The duplicate leaves before touching any shared state, so the first hub stays in both
    // instance and PLMANAGER.
    if (instance && instance.Get() != this) {
        world().DestroyImmediate(gameObject());
        return;
    }
    instance = engine::Ref<PLManager>(this);
    PLMANAGER = instance;
    world().DontDestroyOnLoad(gameObject());

    // Managers read the configuration without checking it: a template without the reference still gets one.
    if (!plConfig) plConfig = PLConfig::Create(world().Service<engine::AssetDatabase>(), world().log());
    if (const engine::Platform* platform = world().Service<engine::Platform>())
        plConfig->SetDeviceKey(platform->DeviceUniqueId());
    if (!IsTestBuild()) {
        plConfig->activeLogs = PLLogCategories::None;
        plConfig->ABDebugLog = false;
    }
    // Comes after the switches are cleared, so the resource log follows the final configuration
    // and not the authored one.
    AResourcesManager::SetLogEnabled(plConfig->HasLog(PLLogCategories::HWResourceLoad));

    world().log().Info("[Hubwork] PLManager : Initialize !");
}

// The launch is counted here and not in Awake, because the data manager puts itself on the hub in
// its own creation step.
void PLManager::Start() {
    PLDataManager* data = dataManager();
    if (!data) {
        world().log().Warning("[Hubwork] PLManager : no PLDataManager on the hub; launches and games are not counted");
        return;
    }
    data->SetPlayerLaunchCount(data->GetPlayerLaunchCount() + 1);
    // Equality, not a minimum: a stored 19 becomes 20 and passes, while 21 and later launches stop
    // here.
    if (data->GetPlayerLaunchCount() != LAUNCH_EVENT_COUNT) return;
    if (MmpManager* mmp = mmpManager()) {
        // The callback may run much later, so it holds a Ref and skips the event if the manager
        // has died by then.
        mmp->SubscribeOnMmpsInit([mmpRef = engine::Ref<MmpManager>(mmp)] {
            if (mmpRef) mmpRef->SendEvent(LAUNCH_EVENT);
        });
    }
}

int PLManager::GetPlayerLaunchCount() const {
    const PLDataManager* data = dataManager();
    return data ? data->GetPlayerLaunchCount() : 0;
}

// Ask after Start: until then the counter still holds the total of earlier launches.
bool PLManager::IsFirstTimeAppLaunched() const { return GetPlayerLaunchCount() == 1; }

// A second start without a finish changes nothing: level 3 followed by level 4 leaves 3 as the
// current level and counts one game.
void PLManager::OnGameStarted(int level) {
    if (_hasGameStarted) return;
    _hasGameStarted = true;
    if (AnalyticsManager* analytics = analyticsManager()) analytics->OnGameStarted(level);
    if (PLDataManager* data = dataManager()) data->SetPlayerGameCount(data->GetPlayerGameCount() + 1);
    _currentLevel = level;
}

void PLManager::OnGameFinished(bool levelComplete) {
    if (!_hasGameStarted) return;
    // Passes a filled optional, since an empty one would be logged as a serialization failure.
    FinishGame(levelComplete, std::string("{}"));
}

void PLManager::OnGameFinished(bool levelComplete, float score) {
    if (!_hasGameStarted) return;
    nlohmann::json data = nlohmann::json::object();
    // An infinite or NaN score is written by the JSON library as null.
    data["score"] = ScoreNumber(score);
    FinishGame(levelComplete, data.dump());
}

void PLManager::FinishGame(bool levelComplete, std::optional<std::string> json) {
    if (!_hasGameStarted) return;
    if (!json) {
        world().log().Error("Could not generate Json from the data given at the end of level " +
                            std::to_string(_currentLevel));
        json = "{}";
    }
    // Lowered before the managers are told, so a second finish made from inside their calls is
    // ignored.
    _hasGameStarted = false;
    if (AnalyticsManager* analytics = analyticsManager()) analytics->OnGameFinished(levelComplete, *json);
    if (PLDataManager* data = dataManager()) data->IncrementLevelPlayed(_currentLevel, levelComplete);
}

PLManager* PLBootstrapper::ExecutePLManager(engine::World& world) {
    if (PLManager::instance) return PLManager::instance.Get();
    const std::string noHub = "; the game runs without the kit's hub";
    engine::AssetDatabase* db = world.Service<engine::AssetDatabase>();
    if (!db) {
        world.log().Error(std::string("[Hubwork] PLBootstrapper : no asset database to load the hub template \"") +
                          TEMPLATE_PATH + "\"" + noHub);
        return nullptr;
    }
    // Used only in the error messages; the load itself takes the bare resource path.
    const std::string file = db->root() + "/" + TEMPLATE_PATH + ".prefab";
    const std::shared_ptr<engine::Prefab> prefab = db->Load<engine::Prefab>(TEMPLATE_PATH);
    if (!prefab) {
        world.log().Error("[Hubwork] PLBootstrapper : the hub template " + file + " is missing or broken" + noHub);
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(world, *prefab);
    if (!copy) {
        world.log().Error("[Hubwork] PLBootstrapper : the hub template " + file + " could not be instantiated" + noHub);
        return nullptr;
    }
    world.DontDestroyOnLoad(copy);
    if (!PLManager::instance)
        world.log().Error("[Hubwork] PLBootstrapper : the hub template " + file + " holds no PLManager" + noHub);
    return PLManager::instance.Get();
}

void RegisterHubTypes(engine::TypeRegistry& registry) {
    registry.Register<BaseManager>("BaseManager").Abstract();
    // The base entry must already be registered here, because both managers below are linked to
    // it.
    const engine::TypeInfo* base = registry.Find(typeid(BaseManager));
    registry.Register<PLManager>("PLManager").Rank(-20).Base(base).Field("plConfig", &PLManager::plConfig);
    registry.Register<PLDataManager>("PLDataManager").Rank(-15).Base(base);
}

} // namespace Pellara::Hubwork
