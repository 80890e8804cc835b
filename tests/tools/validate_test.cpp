/*
 * Tests the asset validator on data it must accept and on data with one relation broken at a time.
 * DataSet builds a small sound asset tree as JSON in memory; a case edits that JSON or the written
 * files, and ValidateAssets returns the faults, each with a file and a text. Other tests validate
 * the shipped assets, broken copies of them, and a folder given to the command-line tool. The
 * edits reach into the JSON by array index, so the order in which DataSet builds its arrays
 * matters to the cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tools/validate/validate.h"

namespace {

using nlohmann::json;
using Pellara::Validate::Fault;
using Pellara::Validate::ValidateAssets;
namespace fs = std::filesystem;

// Ref points to an object by its path in the hierarchy, such as "Lab/Capsules"; Asset below points
// to a file by its path under the assets folder without the extension, such as "Sprites/Hands/A"
// for A.png.
json Ref(const std::string& path) { return {{"ref", path}}; }
json Asset(const std::string& path) { return {{"asset", path}}; }

// A small sound data set: a scene with the five wired types (the player and camera inside a nested template, the
// lab room in another whose row the scene's MenuLab names through an override), two maps and the templates.
struct DataSet {
    // The members are public and separate so that a case can break one document and leave the
    // others sound; Write turns them into files. The two maps start out equal but are edited
    // independently.
    json scene, player, room, map0, map1;
    // Two languages: English and French, each with its game and kit table and its flag.
    json catalog = {{"languages", {"EN", "FR"}}};
    // The key is the file path without ".json", which Write adds. Both languages of a table hold
    // the same keys, so erasing one from a single language leaves a gap.
    std::map<std::string, json> tables = {
        {"I18n/EN", {{"PLAY", "PLAY"}, {"Level {0}", "Level {0}"}}},
        {"I18n/FR", {{"PLAY", "JOUER"}, {"Level {0}", "Niveau {0}"}}},
        {"I18nBase/EN", {{"SETTINGS", "SETTINGS"}}},
        {"I18nBase/FR", {{"SETTINGS", "PARAMÈTRES"}}},
    };
    // One lab capsule is made per entry, in this order. The two zeros at the start are accepted,
    // but further on a repeated level is a fault, as a case below shows with two fives. Only the
    // constructor reads the list, so changing it afterwards has no effect.
    std::vector<int> unlockLevels{0, 0, 1, 2, 3, 5, 8};

    DataSet() {
        json capsules = json::array();
        // IDs are the position plus one, so position 2 carries ID 3. In these JSON lists a pair
        // makes a field, braces around pairs make an object, and one more level makes an array.
        for (size_t p = 0; p < unlockLevels.size(); ++p)
            capsules.push_back({{"name", "Capsule" + std::to_string(p)},
                                {"components", {{{"type", "Capsule"}, {"ID", p + 1}, {"unlockLevel", unlockLevels[p]}}}}});
        room = {{"name", "Room"}, {"children", {{{"name", "Capsules"}, {"children", capsules}}}}};
        // The camera lives only here, inside the prefab. The scene has a Cam component only once
        // its Avatar object is expanded, and emptying the children here breaks the scene.
        player = {{"name", "Player"},
                  {"components", {{{"type", "Player"}}}},
                  {"children", {{{"name", "Camera"}, {"components", {{{"type", "Cam"}, {"plCamera", Ref("Camera")}}}}}}}};
        json templates = json::array();
        // Write creates a prefab file for each of the same four names; a name added to one list
        // needs adding to the other.
        for (const char* name : {"FxPuff", "ZombieHand", "FirePillar", "GhostPuff"})
            templates.push_back({{"name", name}, {"template", Asset(std::string("Prefabs/Fx/") + name)}});
        // MenuLab is fifth in this list, and the index 4 used further down to reach it depends on
        // that.
        json screens = json::array();
        for (const char* type : {"MenuHome", "MenuGame", "MenuLose", "MenuWin", "MenuLab", "MenuUnlock"})
            screens.push_back({{"name", type}, {"components", {{{"type", type}}}}});
        // The cases address the objects by index: 0 is Game, 1 Lab, 2 Avatar and 3 UI. Inside
        // Game, component 0 is Game, 1 DataManager and 2 ResourcesManager.
        scene = {{"name", "Level"},
                 {"objects",
                  {{{"name", "Game"},
                    {"components",
                     {{{"type", "Game"},
                       {"menuHome", Ref("UI/MenuHome")}, {"menuGame", Ref("UI/MenuGame")},
                       {"menuLose", Ref("UI/MenuLose")}, {"menuWin", Ref("UI/MenuWin")},
                       {"menuLab", Ref("UI/MenuLab")}, {"menuUnlock", Ref("UI/MenuUnlock")}},
                      {{"type", "DataManager"}},
                      {{"type", "ResourcesManager"}, {"numberMaps", 2}, {"ignoreFirstMapRandom", 1},
                       {"templates", templates}, {"icones", {Asset("Sprites/Hands/A"), Asset("Sprites/Hands/B")}}}}}},
                   {{"name", "Lab"}, {"prefab", "Prefabs/Room"}},
                   {{"name", "Avatar"}, {"prefab", "Prefabs/Player"}},
                   {{"name", "UI"}, {"children", screens}}}}};
        // This is the MenuLab component under UI. The path it names starts with "Lab", the name
        // the scene gives to the Room prefab, and "Capsules" exists only inside that prefab, so it
        // resolves only after the prefab is expanded.
        scene["objects"][3]["children"][4]["components"][0]["capsulesParent"] = Ref("Lab/Capsules");
        map0 = MapJson();
        map1 = MapJson();
    }

    // Builds a map of two steps, each with a start point and an enemy prefab. The startPos paths
    // leave out the root name "Map", while the validator's messages include it, as in
    // 'Map/Steps/Step1'.
    static json MapJson() {
        json steps = json::array();
        for (int k = 0; k < 2; ++k) {
            const std::string name = "Step" + std::to_string(k);
            steps.push_back({{"name", name},
                             {"components", {{{"type", "Step"}, {"startPos", Ref("Steps/" + name + "/Start")}}}},
                             {"children", {{{"name", "Start"}}, {{"name", "Enemy"}, {"prefab", "Prefabs/Enemy"}}}}});
        }
        return {{"name", "Map"}, {"components", {{{"type", "Map"}}}}, {"children", {{{"name", "Steps"}, {"children", steps}}}}};
    }

    // Writes the set into a fresh folder and returns it.
    fs::path Write(const fs::path& root) const {
        // Creates the folders as needed and replaces the whole file. Files in the folder that are
        // not part of the set are left alone by a second Write.
        auto put = [&root](const std::string& rel, const std::string& text) {
            fs::create_directories((root / rel).parent_path());
            std::ofstream(root / rel, std::ios::binary) << text;
        };
        put("Scenes/Level.scene", scene.dump(2));
        put("Prefabs/Player.prefab", player.dump(2));
        put("Prefabs/Room.prefab", room.dump(2));
        put("Prefabs/Enemy.prefab", R"({"name": "Enemy", "components": [{"type": "Enemy"}]})");
        put("Maps/Map0.prefab", map0.dump(2));
        put("Maps/Map1.prefab", map1.dump(2));
        for (const char* name : {"FxPuff", "ZombieHand", "FirePillar", "GhostPuff"})
            put(std::string("Prefabs/Fx/") + name + ".prefab", R"({"name": "Fx"})");
        // The content is not a real image; the sound set still passes, so for these sprites it is
        // enough that the file exists.
        put("Sprites/Hands/A.png", "png");
        put("Sprites/Hands/B.png", "png");
        put("I18n/I18nCatalog.json", catalog.dump());
        for (const auto& [path, table] : tables) put(path + ".json", table.dump());
        // Flags follow the catalog and tables do not. A language that a case adds to the catalog
        // gets its flag here but no table, so the missing table is what gets reported.
        for (const auto& code : catalog["languages"]) put("Sprites/I18n/" + code.get<std::string>() + ".png", "png");
        return root;
    }
};

// One line per fault, used as the message of failed checks and, in the flag and translation tests,
// as the text that is compared.
std::string Describe(const std::vector<Fault>& faults) {
    std::string out;
    for (const Fault& f : faults) out += f.file + ": " + f.what + "\n";
    return out;
}

TEST(Validate, SoundDataSetHasNoFaults) {
    const test_support::TempDir dir("pellara-validate");
    const auto faults = ValidateAssets(DataSet().Write(dir.path()));
    EXPECT_TRUE(faults.empty()) << Describe(faults);
}

// Each broken copy of the sound set reports its fault with the file it lies in.
TEST(Validate, EachBrokenRelationIsReportedWithItsFile) {
    struct Case {
        const char* name;
        // Called twice per case, once before the files are written and once after, so it has to
        // stand a second call.
        std::function<void(DataSet&, const fs::path&)> breakIt;
        std::string file;
        // A part of the expected message, searched for anywhere in the fault's text; the file has
        // to match exactly.
        std::string what;
    };
    const std::string scene = "Scenes/Level.scene";
    // The sound set has numberMaps 2 with Map0 and Map1, so asking for 3 makes Map2 the missing
    // file. ignoreFirstMapRandom passes at 1 and is a fault at 2, the number of maps.
    const Case cases[] = {
        {"second player", [](DataSet& d, const fs::path&) { d.scene["objects"].push_back({{"name", "P2"}, {"prefab", "Prefabs/Player"}}); },
         scene, "holds 2 Player components"},
        {"no camera", [](DataSet& d, const fs::path&) { d.player["children"] = json::array(); }, scene, "holds no Cam component"},
        {"no game", [](DataSet& d, const fs::path&) {
             // The type is checked first because of the second call: by then DataManager has moved
             // to the front and must not be erased too.
             json& components = d.scene["objects"][0]["components"];
             if (components[0]["type"] == "Game") components.erase(components.begin());
         }, scene, "holds no Game component"},
        {"missing map", [](DataSet& d, const fs::path&) { d.scene["objects"][0]["components"][2]["numberMaps"] = 3; },
         "Maps/Map2.prefab", "missing (ResourcesManager.numberMaps is 3)"},
        {"random range", [](DataSet& d, const fs::path&) { d.scene["objects"][0]["components"][2]["ignoreFirstMapRandom"] = 2; },
         scene, "ignoreFirstMapRandom is 2"},
        {"step without start", [](DataSet& d, const fs::path&) { d.map1["children"][0]["children"][1]["components"][0].erase("startPos"); },
         "Maps/Map1.prefab", "step 'Map/Steps/Step1' has no start point"},
        {"start outside its step", [](DataSet& d, const fs::path&) {
             // The object exists, but it belongs to the other step, so a check that the reference
             // resolves would not be enough.
             d.map0["children"][0]["children"][0]["components"][0]["startPos"] = Ref("Steps/Step1/Start");
         }, "Maps/Map0.prefab", "is not one of its children"},
        {"map without steps", [](DataSet& d, const fs::path&) { d.map0["children"] = json::array(); }, "Maps/Map0.prefab", "no steps"},
        {"broken map file", [](DataSet&, const fs::path& root) { std::ofstream(root / "Maps/Map1.prefab") << "{ not json"; },
         "Maps/Map1.prefab", "not a JSON object"},
        {"template missing", [](DataSet& d, const fs::path&) {
             // Index 2 is FirePillar in the constructor's list of names.
             auto& t = d.scene["objects"][0]["components"][2]["templates"];
             t.erase(t.begin() + 2);
         }, scene, "no entry named \"FirePillar\""},
        {"template file missing", [](DataSet&, const fs::path& root) { fs::remove(root / "Prefabs/Fx/GhostPuff.prefab"); },
         scene, "\"GhostPuff\" names no template file"},
        {"icon file missing", [](DataSet&, const fs::path& root) { fs::remove(root / "Sprites/Hands/B.png"); },
         scene, "icones[1] names no sprite"},
        {"too many icons", [](DataSet& d, const fs::path&) {
             // The added icon names an existing file, so it is the count that is wrong: two icons
             // pass with seven capsules, three do not.
             d.scene["objects"][0]["components"][2]["icones"].push_back(Asset("Sprites/Hands/A"));
         }, scene, "3 hand icons for 7 lab capsules"},
        {"unlock levels not increasing", [](DataSet& d, const fs::path&) {
             // Position 6 drops from 8 to 5, the level that position 5 already has.
             d.room["children"][0]["children"][6]["components"][0]["unlockLevel"] = 5;
         }, "Prefabs/Room.prefab", "position 5 has 5, position 6 has 5"},
        {"capsule ID off its position", [](DataSet& d, const fs::path&) {
             // The message wants 3 because an ID is the position plus one.
             d.room["children"][0]["children"][2]["components"][0]["ID"] = 7;
         }, "Prefabs/Room.prefab", "lab position 2 has ID 7 (needs 3)"},
        {"row named wrongly", [](DataSet& d, const fs::path&) {
             d.scene["objects"][3]["children"][4]["components"][0]["capsulesParent"] = Ref("Lab/Row");
         }, scene, "MenuLab.capsulesParent names no object"},
        {"screen field without its screen", [](DataSet& d, const fs::path&) {
             // UI/MenuLose does exist, so the fault is the type of the screen found there and not
             // a dead path.
             d.scene["objects"][0]["components"][0]["menuWin"] = Ref("UI/MenuLose");
         }, scene, "Game.menuWin names no object with a MenuWin"},
        {"nested template missing", [](DataSet&, const fs::path& root) { fs::remove(root / "Prefabs/Enemy.prefab"); },
         "Maps/Map0.prefab", "no template 'Prefabs/Enemy'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::TempDir dir("pellara-validate");
        DataSet data;
        const fs::path root = dir.path();
        // Edits of the JSON go before writing; edits of the files after.
        c.breakIt(data, root);
        data.Write(root);
        // The second call is for the edits of files. On the first one the folder was still empty:
        // fs::remove found nothing and returned false, and a stream into the absent Maps folder
        // failed to open without throwing. JSON edits made again here change only the data in
        // memory, which is not written any more.
        c.breakIt(data, root);
        const auto faults = ValidateAssets(root);
        ASSERT_FALSE(faults.empty());
        bool found = false;
        // One fault must match in both file and text; further faults from the same break are
        // allowed.
        for (const Fault& f : faults) found = found || (f.file == c.file && f.what.find(c.what) != std::string::npos);
        EXPECT_TRUE(found) << Describe(faults);
    }
}

TEST(Validate, ShippedAssetsHaveNoFaults) {
    // Reads the source tree in place, unlike the test further down that edits a copy.
    const auto faults = ValidateAssets(fs::path(PELLARA_SOURCE_DIR) / "assets");
    EXPECT_TRUE(faults.empty()) << Describe(faults);
}

// Translations: every catalog language complete, in texts the UI font can draw, with its flag.
TEST(Validate, TranslationFaultsNameTheFileAndTheKey) {
    struct Case {
        const char* name;
        // These edits touch only the JSON, so they run once, before Write, and need no folder.
        std::function<void(DataSet&)> breakIt;
        std::string file, what;
    };
    const std::vector<Case> cases = {
        {"a key missing from a language", [](DataSet& d) { d.tables["I18n/FR"].erase("PLAY"); }, "I18n/FR.json",
         "no translation for \"PLAY\""},
        {"a character the font lacks", [](DataSet& d) { d.tables["I18nBase/FR"]["SETTINGS"] = "\u8bbe\u7f6e"; },
         "I18nBase/FR.json", "has no glyph for U+8BBE"},
        {"a value that is not a text", [](DataSet& d) { d.tables["I18n/FR"]["PLAY"] = 3; }, "I18n/FR.json",
         "\"PLAY\" is not a text"},
        {"a catalog language without its file", [](DataSet& d) { d.catalog["languages"].push_back("VI"); },
         "I18n/I18nCatalog.json", "lists VI but I18n/VI.json is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::TempDir dir("pellara-validate");
        DataSet data;
        c.breakIt(data);
        const auto faults = ValidateAssets(data.Write(dir.path()));
        const std::string all = Describe(faults);
        ASSERT_FALSE(faults.empty());
        EXPECT_NE(all.find(c.file + ": "), std::string::npos) << all;
        EXPECT_NE(all.find(c.what), std::string::npos) << all;
    }
    const test_support::TempDir dir("pellara-validate");
    DataSet data;
    data.Write(dir.path());
    // Removed after writing, because Write makes a flag for each language in the catalog.
    fs::remove(dir.path() / "Sprites/I18n/FR.png");
    // The whole text is compared, so the lost flag must be reported once and bring no second
    // fault.
    EXPECT_EQ(Describe(ValidateAssets(dir.path())),
              "I18n/I18nCatalog.json: lists FR but Sprites/I18n/FR.png (its flag) is missing\n");
}

// Broken copies of the shipped data: the hands, their powers' templates and the arm's clip events.
TEST(Validate, ShippedCopyWithABrokenHandIsRejected) {
    struct Case {
        const char* name;
        std::string file;                            // edited, relative to the assets folder
        std::function<void(json&)> breakIt;
        // Where the fault is expected, kept apart from the edited file; in these cases the two are
        // the same.
        std::string faultFile;
        std::string what;
    };
    const Case cases[] = {
        {"hand without a power", "Prefabs/Player/Hands/Zombie.prefab", [](json& j) { j.erase("components"); },
         "Prefabs/Player/Hands/Zombie.prefab", "hand 12 ('Player/Character/ArmR/Shoulder/Motion/Hands/Zombie') carries no Power"},
        {"power naming a missing template", "Prefabs/Player/Hands/Gold.prefab",
         [](json& j) { j["components"][0]["fireball"] = Asset("Prefabs/Fx/NoSuchBurst"); },
         "Prefabs/Player/Hands/Gold.prefab", "names no asset 'Prefabs/Fx/NoSuchBurst'"},
        {"clip event without a receiver", "Prefabs/Player/Arm.prefab",
         [](json& j) {
             // Erases the last component, so the case holds only while the relay stays last in
             // Arm.prefab.
             auto& comps = j["components"];
             comps.erase(comps.end() - 1); // the event relay
         },
         "Prefabs/Player/Arm.prefab", "raises 'AnimEventGold' and no component on"},
        {"spawned template with a tag no enemy reacts to", "Prefabs/Fx/RobotShot.prefab", [](json& j) { j["tag"] = "Enemy"; },
         "Prefabs/Fx/RobotShot.prefab", "with the tag \"Enemy\", which no enemy reacts to"},
    };
    const fs::path shipped = fs::path(PELLARA_SOURCE_DIR) / "assets";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::TempDir dir("pellara-validate");
        // Each case gets a fresh copy, so its edit does not carry over to the next one and the
        // source tree stays as it is.
        fs::copy(shipped, dir.path(), fs::copy_options::recursive);
        json j;
        std::ifstream(dir.path() / c.file) >> j;
        c.breakIt(j);
        // The temporary stream is closed at the end of the statement, so the validator reads the
        // complete file.
        std::ofstream(dir.path() / c.file) << j.dump(2);
        const auto faults = ValidateAssets(dir.path());
        bool found = false;
        for (const Fault& f : faults) found = found || (f.file == c.faultFile && f.what.find(c.what) != std::string::npos);
        EXPECT_TRUE(found) << Describe(faults);
    }
}

TEST(Validate, ToolPrintsEachFaultAndExitsOne) {
    const test_support::TempDir dir("pellara-validate");
    DataSet data;
    data.scene["objects"][0]["components"][2]["numberMaps"] = 3;
    data.Write(dir.path());
    const std::string command = std::string(PELLARA_VALIDATE_EXE) + " --assets " + dir.path().string();
    const auto [status, out] = test_support::RunCommand(command);
    EXPECT_EQ(status, 1) << out;
    // The tool puts the assets folder in front of the fault's relative path, and the exact
    // comparison allows no other output.
    EXPECT_EQ(out, (dir.path() / "Maps/Map2.prefab").string() + ": missing (ResourcesManager.numberMaps is 3)\n");

    fs::remove(dir.path() / "Maps/Map2.prefab");
    // The same folder is written again with the count back at 2, so the same command must now exit
    // with 0.
    data.scene["objects"][0]["components"][2]["numberMaps"] = 2;
    data.Write(dir.path());
    EXPECT_EQ(test_support::RunCommand(command).status, 0);
}

} // namespace
