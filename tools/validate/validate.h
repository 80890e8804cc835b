#pragma once
// pellara-validate's checks: the data relations the game relies on, read from the assets folder's JSON files
// (templates nested with "prefab" are expanded, overrides applied, references resolved the way the loader does):
//   - Scenes/Level.scene holds exactly one Game, DataManager, ResourcesManager, Player and Cam, and Game's six
//     screen fields name objects with the matching screen component;
//   - ResourcesManager: 1 <= numberMaps, 0 <= ignoreFirstMapRandom < numberMaps; Maps/Map0 .. Map<numberMaps-1>
//     exist, each with a Map at its root whose first child holds the steps, each step a Step whose startPos is
//     one of its direct children; the templates the game asks for are in `templates` and their files exist;
//     every icon file exists;
//   - the lab: at least two capsules under MenuLab's capsulesParent, the capsule at position p has ID p + 1,
//     icons <= capsules - 5, and the unlock levels of the capsules at positions 4 .. icons + 4 increase strictly;
//   - the languages of I18n/I18nCatalog.json: each has its game file I18n/XX.json, its kit file I18nBase/XX.json
//     and its flag Sprites/I18n/XX.png; every file is an object of texts holding every key of the English one,
//     and every character of every text has a glyph in each UI font face (regular and bold).
//   - every hand from index 1 of every Arm carries a Power (a component type the game registers as one), and
//     every asset a power names exists;
//   - every event of every clip an Animator's controller plays (in the scene, the maps and the spawned
//     templates) has a receiver: a component on the Animator's object with a method of that name;
//   - every tag a spawned template (the prefabs the powers name, the named templates) carries is "Untagged" or
//     one of the contact tags the enemy reacts to.
#include <filesystem>
#include <string>
#include <vector>

namespace Pellara::Validate {

// A fault: the file it lies in (relative to the assets folder, '/'-separated) and what is wrong.
struct Fault {
    std::string file;
    std::string what;
};

// The level scene the checks start from, relative to the assets folder.
inline constexpr const char* LEVEL_SCENE = "Scenes/Level.scene";
// The template names the game asks ResourcesManager for.
inline constexpr const char* REQUIRED_TEMPLATES[] = {"FxPuff", "ZombieHand", "FirePillar", "GhostPuff"};
// Hand h is tracked between the unlock levels of the capsules at positions h + 4 and h + 5.
inline constexpr int FIRST_TRACKED_CAPSULE = 4;

// The language catalog and the language every other one must translate fully.
inline constexpr const char* CATALOG = "I18n/I18nCatalog.json";
inline constexpr const char* REFERENCE_LANGUAGE = "EN";

// Every check over the assets folder `assets`, with the UI font faces at `fontPaths` (the game's by default);
// empty when the data is sound.
std::vector<Fault> ValidateAssets(const std::filesystem::path& assets, const std::vector<std::string>& fontPaths);
std::vector<Fault> ValidateAssets(const std::filesystem::path& assets);

} // namespace Pellara::Validate
