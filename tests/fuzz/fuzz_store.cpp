// The player's store: the input as the store file found at start, then as a stored object's JSON text.
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "shared/store/a_data_manager.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Log log;
    log.SetThreshold(engine::LogLevel::Error);
    // The folder is wiped before each input, so nothing an earlier run left beside the database
    // can change how this one opens.
    const std::filesystem::path dir = fuzz_support::ScratchDir() / "store";
    std::filesystem::remove_all(dir);
    fuzz_support::WriteInput(dir / "prefs.sqlite", data, size);
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()}, log);
    Pellara::ADataManager::Bind(&prefs, &log);
    Pellara::ADataManager::GetInt("LEVEL");
    Pellara::ADataManager::GetFloat("HAND_UNLOCK");
    // The same bytes now go in as a stored value, and the two reads below parse them once as a
    // list of ints and once as a list of strings.
    Pellara::ADataManager::SetString("OBJECT", fuzz_support::Text(data, size));
    Pellara::ADataManager::GetObject<std::vector<int>>("OBJECT", "[]");
    Pellara::ADataManager::GetObject<std::vector<std::string>>("OBJECT", "[]");
    prefs.CommitFrame();
    // prefs is a local, so the static binding is cleared before it goes out of scope.
    Pellara::ADataManager::Bind(nullptr);
    return 0;
}
