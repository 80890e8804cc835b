// Localization: the start-up language choice, table loading and merging, lookups, translated labels, the
// language buttons, and the shipped translation assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/prefab.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_catalog.h"
#include "kit/services/i18n_element.h"
#include "kit/services/i18n_lang_selector.h"
#include "kit/services/i18n_manager.h"
#include "kit/services/i18n_resources_manager.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using namespace Pellara::Hubwork;

// Leads the localization managers' messages. Where the end of a message varies, the tests use
// rfind(text, 0) == 0, which means "starts with"; elsewhere they compare the whole line.
constexpr const char* kPrefix = "[PLManager.i18nManager] ";

// What one application start sees: the folder of the store (shared by restarts), the assets folder, the device
// locale.
struct LaunchSetup {
    fs::path folder;
    fs::path assets;
    // With this default a launch picks EN whenever the catalog offers it and nothing is stored.
    // Tests that want another start-up language change it before building the launch.
    std::string locale = "en_US.UTF-8";
};

// One start of the kit: the test world on the setup's folder and assets, the platform with its locale, and the
// hub object carrying the hub, the data manager and both localization managers, created in one batch as the
// template copy is.
class KitLaunch : public test_support::TestWorld {
public:
    // The nullptr defaults of the members are applied before this body runs, so what the callback
    // assigns is kept. Settings has to be static because it is called before the base class
    // exists.
    explicit KitLaunch(const LaunchSetup& setup) : TestWorld(Settings(setup)) {
        const test_support::HubObject made = StartHub(std::make_shared<PLConfig>(), [this](engine::GameObject& go) {
            // The resources manager sits on a child object and no reference to it is set on
            // I18nManager here. The Hub.prefab test covers the other way, a reference named in the
            // template.
            resources = world.CreateGameObject("I18nResources", go.transform())->AddComponent<I18nResourcesManager>();
            i18n = go.AddComponent<I18nManager>();
        });
        hubObject = made.object;
        hub = made.hub;
        data = made.data;
    }

    // Gives the error lines in the order they were logged, so tests can compare the whole list.
    // Warnings are left out: a missing catalog, for instance, does not appear here.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& e : sink.Entries())
            if (e.level == engine::LogLevel::Error) out.push_back(e.line);
        return out;
    }

    // A label with a translation element, as a screen's text would be: the Text first, then the element.
    engine::Text* Label(const std::string& authored, bool richText = false) {
        engine::GameObject* go = world.CreateGameObject("tLabel");
        engine::Text* text = go->AddComponent<engine::Text>();
        text->richText = richText;
        text->SetText(authored);
        // The element looks for its label as soon as it is added and reports an error if there is
        // none, so the Text must already be there. It also takes the rich text flag and the
        // authored text, which serves as the key, at that moment, so both are set first.
        go->AddComponent<I18nElement>();
        return text;
    }

    // These pointers own nothing and are not cleared. After a test destroys hubObject, the
    // managers that lived on it must not be reached through hub, data or i18n any more.
    engine::GameObject* hubObject = nullptr;
    PLManager* hub = nullptr;
    PLDataManager* data = nullptr;
    I18nResourcesManager* resources = nullptr;
    I18nManager* i18n = nullptr;

private:
    static test_support::TestWorldSettings Settings(const LaunchSetup& setup) {
        test_support::TestWorldSettings settings = test_support::KitSettings();
        settings.folder = setup.folder;
        settings.assets = setup.assets.string();
        settings.platformSettings.locale = setup.locale;
        return settings;
    }
};

// A fixture folder of translation files. Every catalog language gets a game file {"HELLO": "<code> hello"}
// unless a test writes its own.
class I18nTest : public ::testing::Test {
protected:
    // Writes `rel` below the assets folder.
    void Write(const std::string& rel, const std::string& text) { dir.Write("assets/" + rel, text); }

    // Passing false for withGameFiles lists the languages without writing their files, for tests
    // that need a listed language with no game file or with their own texts.
    void Catalog(const std::vector<std::string>& languages, bool withGameFiles = true) {
        // An empty vector gives {"languages":[]}, a valid catalog that offers nothing. That is a
        // different case from a missing file, which logs a warning.
        Write("I18n/I18nCatalog.json", nlohmann::json{{"languages", languages}}.dump());
        if (!withGameFiles) return;
        for (const std::string& code : languages)
            Game(code, nlohmann::json{{"HELLO", code + " hello"}}.dump());
    }
    // Called after Catalog, it replaces the default file of that language, which is how the broken
    // files get in place.
    void Game(const std::string& code, const std::string& text) {
        Write("I18n/" + code + ".json", text);
    }
    // Base texts live in a folder of their own and fill keys the game file lacks. They do not make
    // a language available by themselves.
    void Base(const std::string& code, const std::string& text) {
        Write("I18nBase/" + code + ".json", text);
    }
    // Stores `code` as the player's choice, as an earlier run would have.
    void StoreLanguage(const std::string& code) {
        // A full launch makes its own start-up choice first, and the call below then overwrites it
        // in the store. The data manager takes the code without asking the catalog, so a test can
        // store a language that is not offered. The launch ends with this function, before the
        // test opens the folder again.
        KitLaunch earlier(setup);
        earlier.data->SetLanguage(code);
    }

    // Must stay above setup, whose initializer reads it.
    test_support::TempDir dir{"pellara-i18n"};
    LaunchSetup setup{dir.path(), dir / "assets"};
};

// --- start-up choice -------------------------------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    std::vector<std::string> catalog;
    // No value stands for a first run, where the device locale has a say.
    std::optional<std::string> stored;
    const char* locale;
    const char* expected; // "" = nothing loaded
};

TEST_F(I18nTest, StartUpPicksStoredThenSystemThenEnglishThenFirst) {
    // A stored language that the catalog no longer has does not bring the device back in. With IT
    // stored, a French device and a catalog of FR and EN, the result is EN; with DE stored and a
    // catalog of IT and FR, it is IT although the device asks for FR. The "no locale" case lists
    // FR first, so EN there cannot come from the first-language rule.
    const std::vector<ChoiceCase> cases = {
        {"french device", {"EN", "FR"}, std::nullopt, "fr_FR.UTF-8", "FR"},
        {"catalan device", {"EN", "ES"}, std::nullopt, "ca_ES.UTF-8", "ES"},
        {"hindi device", {"EN", "FR"}, std::nullopt, "hi_IN", "EN"},
        {"vietnamese device", {"EN", "VI"}, std::nullopt, "vi_VN.UTF-8", "VI"},
        {"ukrainian device", {"EN", "RU"}, std::nullopt, "uk_UA", "RU"},
        {"taiwanese device", {"EN", "ZH"}, std::nullopt, "zh_TW.Big5", "ZH"},
        {"no locale", {"FR", "EN"}, std::nullopt, "C", "EN"},
        {"system language outside the catalog", {"EN", "FR"}, std::nullopt, "de_DE", "EN"},
        {"stored wins over the device", {"EN", "FR", "DE"}, "FR", "de_DE", "FR"},
        {"stored language dropped from the catalog", {"FR", "EN"}, "IT", "fr_FR", "EN"},
        {"no English: first catalog language", {"IT", "FR"}, "DE", "fr_CA", "IT"},
        {"empty catalog", {}, std::nullopt, "fr_FR", ""},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the store along with the assets; otherwise the language chosen in one case would
        // count as stored in the next.
        dir.Clear();
        Catalog(c.catalog);
        // The earlier launch still runs on the previous case's locale. That has no effect, since
        // its own choice is overwritten by the stored code.
        if (c.stored) StoreLanguage(*c.stored);
        setup.locale = c.locale;
        KitLaunch launch(setup);
        EXPECT_EQ(launch.i18n->GetLanguage(), c.expected);
        EXPECT_EQ(launch.hub->i18nManager(), launch.i18n);
        // Tests the first character, so "" takes the other branch: with nothing to load, nothing
        // may be written to the store either.
        if (*c.expected) {
            EXPECT_EQ(launch.data->GetLanguage(), c.expected);
            EXPECT_EQ(launch.i18n->GetString("HELLO"), std::string(c.expected) + " hello");
        } else {
            EXPECT_FALSE(launch.data->HasLanguage());
        }
        // GoogleTest evaluates the streamed part only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(launch.Errors().empty()) << launch.Errors().front();
    }
}

TEST_F(I18nTest, FirstChoiceIsStoredAndTheNextStartIgnoresTheDevice) {
    Catalog({"EN", "FR", "DE"});
    setup.locale = "fr_FR.UTF-8";
    {
        KitLaunch first(setup);
        EXPECT_EQ(first.i18n->GetLanguage(), "FR");
    }
    // DE is in the catalog too, so a second look at the device would switch to it. FR can only
    // come from the store.
    setup.locale = "de_DE.UTF-8";
    KitLaunch second(setup);
    EXPECT_EQ(second.i18n->GetLanguage(), "FR");
    EXPECT_EQ(second.i18n->GetString("HELLO"), "FR hello");
}

TEST_F(I18nTest, MissingCatalogLeavesNoLanguageAndLookupsReturnTheKey) {
    setup.locale = "fr_FR";
    KitLaunch launch(setup);
    EXPECT_TRUE(launch.sink.Contains("Language catalog not found: I18n/I18nCatalog", engine::LogLevel::Warning));
    EXPECT_TRUE(launch.i18n->AvailableLanguages().empty());
    EXPECT_EQ(launch.i18n->GetLanguage(), "");
    EXPECT_EQ(launch.i18n->GetString("PLAY"), "PLAY");
    // The exact list below holds this one error, so neither the missing catalog nor the lookup of
    // PLAY before it logged one.
    launch.i18n->SetLanguage("FR");
    EXPECT_EQ(launch.Errors(), std::vector<std::string>{std::string(kPrefix) + "Language is not available: FR"});
}

TEST(I18nSystemLanguage, NamesMapToTheKitCodes) {
    // An unknown system language maps to EN, while a known one without a kit code, such as Hindi,
    // maps to "". Start-up still ends at EN for a Hindi device, through its own fallback. Hebrew
    // and Indonesian use the older codes IW and IN, so catalog and file names have to follow that
    // spelling.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"French", "FR"},  {"Basque", "ES"},   {"Belarusian", "RU"},       {"Chinese Simplified", "ZH"},
        {"Hebrew", "IW"},  {"Indonesian", "IN"}, {"Norwegian", "NO"},      {"Serbo-Croatian", "SH"},
        {"Unknown", "EN"}, {"Hindi", ""},      {"Malay", ""},              {"Persian", ""},
        {"Vietnamese", "VI"},
    };
    // CodeForSystemLanguage is static, so the table can be checked without a world or a hub.
    for (const auto& [name, code] : cases) EXPECT_EQ(I18nManager::CodeForSystemLanguage(name), code) << name;
}

TEST_F(I18nTest, HubTemplateEntriesWireTheManagers) {
    Catalog({"EN", "FR"});
    Write("Hub.prefab", R"({
      "name": "Hub",
      "components": [
        { "type": "PLManager" },
        { "type": "PLDataManager" },
        { "type": "I18nManager", "i18NResourcesManager": { "ref": "I18nResources" } }
      ],
      "children": [ { "name": "I18nResources", "components": [ { "type": "I18nResourcesManager" } ] } ]
    })");
    setup.locale = "fr_FR";
    KitLaunch launch(setup);
    // The launch's own hub has to go first, because a second hub destroys its own object at
    // creation. DestroyImmediate is used so that it is gone before Instantiate, without a frame in
    // between.
    launch.world.DestroyImmediate(launch.hubObject);
    const auto prefab = launch.assets->Load<engine::Prefab>("Hub");
    ASSERT_NE(prefab, nullptr);
    engine::GameObject* hubObject = engine::Instantiate(launch.world, *prefab);
    ASSERT_NE(hubObject, nullptr);
    I18nManager* manager = hubObject->GetComponent<I18nManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(PLManager::instance->i18nManager(), manager);
    // The template names the child object, and the reference has to resolve to the component on
    // it.
    EXPECT_EQ(manager->i18NResourcesManager.Get(), hubObject->GetComponentInChildren<I18nResourcesManager>());
    EXPECT_EQ(manager->GetLanguage(), "FR");
    EXPECT_TRUE(launch.Errors().empty()) << launch.Errors().front();
}

// --- tables and lookups ----------------------------------------------------------------------------------------

TEST_F(I18nTest, GameFileWinsOverBaseAndGapsFallBackToTheKey) {
    Catalog({"EN"}, false);
    // PLAY is in both files and the game text wins; SETTINGS comes from the base file. EMPTY
    // exists with an empty text, so the lookup answers the key but logs no error, unlike MISSING
    // below, which is in neither file.
    Game("EN", R"({"PLAY": "Play now", "EMPTY": "", "NEXT": "Next"})");
    Base("EN", R"({"PLAY": "Base play", "SETTINGS": "Settings"})");
    KitLaunch launch(setup);
    ASSERT_EQ(launch.i18n->GetLanguage(), "EN");
    EXPECT_EQ(launch.i18n->GetString("PLAY"), "Play now");
    EXPECT_EQ(launch.i18n->GetString("SETTINGS"), "Settings");
    EXPECT_EQ(launch.i18n->GetString("EMPTY"), "EMPTY");
    EXPECT_TRUE(launch.Errors().empty());

    // The second argument is the object that asks. It changes nothing in the answer, but its name
    // has to appear in the error.
    EXPECT_EQ(launch.i18n->GetString("MISSING", launch.hubObject), "MISSING");
    ASSERT_EQ(launch.Errors().size(), 1u);
    EXPECT_EQ(launch.Errors()[0].rfind(std::string(kPrefix) + "Couldn't find the EN translation for \"MISSING\"", 0), 0u)
        << launch.Errors()[0];
    EXPECT_NE(launch.Errors()[0].find("PLManager"), std::string::npos) << "names the object asking";
}

TEST_F(I18nTest, EmptyTableAnswersTheKeySilently) {
    Catalog({"EN"}, false);
    // An empty object still counts as a loaded language. Lookups in an empty table answer the key
    // without an error, whereas a gap in a filled table is reported.
    Game("EN", "{}");
    KitLaunch launch(setup);
    ASSERT_EQ(launch.i18n->GetLanguage(), "EN");
    EXPECT_EQ(launch.i18n->GetString("PLAY"), "PLAY");
    EXPECT_TRUE(launch.Errors().empty());
}

TEST_F(I18nTest, MissingGameFileKeepsThePreviousLanguage) {
    Catalog({"EN", "FR"}, false);
    Game("EN", R"({"PLAY": "Play"})");
    Base("FR", R"({"PLAY": "Jouer"})"); // a base file alone is not a language
    KitLaunch launch(setup);
    int changes = 0;
    // Added after start-up, so the counter covers just the SetLanguage call that follows.
    launch.i18n->onChange.Add([&changes] { ++changes; });

    launch.i18n->SetLanguage("FR");
    // The file error comes first, then the refusal of the language. The extra parentheses keep the
    // comma inside the braces from splitting the macro's arguments. A refused change leaves the
    // language, the table, the stored choice and the listeners as they were.
    EXPECT_EQ(launch.Errors(), (std::vector<std::string>{std::string(kPrefix) + "Translation file not found: I18n/FR",
                                                        std::string(kPrefix) + "Language is not available: FR"}));
    EXPECT_EQ(launch.i18n->GetLanguage(), "EN");
    EXPECT_EQ(launch.i18n->GetString("PLAY"), "Play");
    EXPECT_EQ(launch.data->GetLanguage(), "EN");
    EXPECT_EQ(changes, 0);
}

TEST_F(I18nTest, BrokenTranslationFileIsNamedAndNothingBreaks) {
    struct BrokenCase {
        const char* name;
        const char* text;
        const char* message; // part of the error's message
    };
    // In the last case PLAY is valid and only LIVES is a number, yet the whole file is rejected; a
    // table is not loaded in part.
    const std::vector<BrokenCase> cases = {
        {"not JSON", R"({"PLAY": "Jouer")", "parse error"},
        {"not an object", R"(["Jouer"])", "not a JSON object"},
        {"a value that is not a text", R"({"PLAY": "Jouer", "LIVES": 3})", "\"LIVES\" is not a text"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Clear();
        Catalog({"EN", "FR"});
        Game("FR", c.text);
        KitLaunch launch(setup);
        // Start-up chose EN and did not read the French file, so both errors come from this call.
        // If start-up read the broken file as well, the count of 2 would no longer hold.
        launch.i18n->SetLanguage("FR");
        const std::vector<std::string> errors = launch.Errors();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0].rfind(std::string(kPrefix) + "Invalid translation file I18n/FR: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_EQ(errors[1], std::string(kPrefix) + "Language is not available: FR");
        EXPECT_EQ(launch.i18n->GetLanguage(), "EN");
    }
}

TEST_F(I18nTest, BrokenBaseFileIsReportedButTheGameFileStillLoads) {
    Catalog({"EN"}, false);
    Game("EN", R"({"PLAY": "Play"})");
    // A broken base file costs only its own texts: one error is logged and the language still
    // loads, while a broken game file makes the language unavailable.
    Base("EN", R"({"SETTINGS": )");
    KitLaunch launch(setup);
    EXPECT_EQ(launch.i18n->GetLanguage(), "EN");
    EXPECT_EQ(launch.i18n->GetString("PLAY"), "Play");
    ASSERT_EQ(launch.Errors().size(), 1u);
    EXPECT_EQ(launch.Errors()[0].rfind(std::string(kPrefix) + "Invalid translation file I18nBase/EN: ", 0), 0u);
}

TEST_F(I18nTest, BrokenCatalogIsNamedAndOffersNoLanguage) {
    Write("I18n/I18nCatalog.json", R"({"languages": "EN"})");
    // A valid English file is there, but it is not picked up without a usable catalog: the catalog
    // decides which languages exist.
    Game("EN", R"({"PLAY": "Play"})");
    KitLaunch launch(setup);
    // A malformed catalog is an error that names the field at fault, while a missing one is only a
    // warning.
    EXPECT_TRUE(launch.sink.Contains("I18n/I18nCatalog: /languages:", engine::LogLevel::Error));
    EXPECT_TRUE(launch.i18n->AvailableLanguages().empty());
    EXPECT_EQ(launch.i18n->GetLanguage(), "");
}

TEST_F(I18nTest, ChoosingTheLoadedLanguageStoresItAndNotifiesWithoutReloading) {
    Catalog({"EN", "FR"});
    setup.locale = "fr_FR";
    KitLaunch launch(setup);
    ASSERT_EQ(launch.i18n->GetLanguage(), "FR");
    int changes = 0;
    launch.i18n->onChange.Add([&changes] { ++changes; });
    // Changes the store without going through the manager, which still has FR loaded. Without this
    // the store would already hold FR, and the write made by SetLanguage could not be seen.
    launch.data->SetLanguage("EN");

    // An asset database without the files: any reload would report "Translation file not found".
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    engine::AssetDatabase emptyDb(empty.string(), launch.world.log());
    engine::RegisterStandardLoaders(emptyDb);
    Pellara::AResourcesManager::Bind(&emptyDb, &launch.world.log());
    launch.i18n->SetLanguage("FR");
    // The binding is static and emptyDb is destroyed before the launch, so the real database has
    // to be bound again before this test ends.
    Pellara::AResourcesManager::Bind(launch.assets.get(), &launch.world.log());

    EXPECT_TRUE(launch.Errors().empty()) << launch.Errors().front();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(launch.data->GetLanguage(), "FR");
    EXPECT_EQ(launch.i18n->GetString("HELLO"), "FR hello");
}

// --- translated labels -----------------------------------------------------------------------------------------

TEST_F(I18nTest, LabelFollowsTheLanguageAndUnsubscribesWhenDestroyedDuringPlay) {
    Catalog({"EN", "FR"}, false);
    Game("EN", R"({"PLAY": "Play"})");
    Game("FR", R"({"PLAY": "Jouer"})");
    KitLaunch launch(setup);
    engine::Text* plain = launch.Label("PLAY");
    engine::Text* rich = launch.Label("PLAY", true);
    EXPECT_EQ(plain->text(), "Play");
    EXPECT_FALSE(plain->gameObject()->GetComponent<I18nElement>()->usingRichText);
    EXPECT_TRUE(rich->gameObject()->GetComponent<I18nElement>()->usingRichText);
    // Both labels subscribed when their elements were added, and nothing else listens in this
    // launch.
    EXPECT_EQ(launch.i18n->onChange.count(), 2u);

    launch.i18n->SetLanguage("FR");
    EXPECT_EQ(plain->text(), "Jouer");
    EXPECT_EQ(rich->text(), "Jouer");

    // Destroy takes effect during the following frame, so the subscription count is read after it.
    // From here on the rich pointer must not be used.
    launch.world.Destroy(rich->gameObject());
    launch.world.Frame();
    EXPECT_EQ(launch.i18n->onChange.count(), 1u);
    launch.i18n->SetLanguage("EN");
    EXPECT_EQ(plain->text(), "Play");
    EXPECT_TRUE(launch.Errors().empty()) << launch.Errors().front();
}

TEST_F(I18nTest, LabelDestroyedByALanguageChangeIsSkipped) {
    Catalog({"EN", "FR"});
    KitLaunch launch(setup);
    engine::Text* first = launch.Label("HELLO");
    // Runs before the second label's listener and destroys that label.
    engine::Ref<engine::GameObject> doomed;
    // Added between the two labels, so the order of calls is first label, this listener, second
    // label. It captures doomed by reference because the second label does not exist yet.
    launch.i18n->onChange.Add([&launch, &doomed] {
        // The reference reads as empty once the object is gone, so the second language change does
        // not destroy it again.
        if (doomed) launch.world.DestroyImmediate(doomed.Get());
    });
    doomed = engine::Ref<engine::GameObject>(launch.Label("HELLO")->gameObject());
    // The second label disappears while the listeners are being called, and its own call, still
    // due in this round, must be skipped.
    launch.i18n->SetLanguage("FR");
    EXPECT_FALSE(doomed);
    EXPECT_EQ(first->text(), "FR hello");
    launch.i18n->SetLanguage("EN");
    EXPECT_EQ(first->text(), "EN hello");
    // The first label and the test's own listener remain; the destroyed label has taken its
    // subscription with it.
    EXPECT_EQ(launch.i18n->onChange.count(), 2u);
}

TEST_F(I18nTest, ElementWithoutLabelReportsItAndDoesNothing) {
    Catalog({"EN"});
    KitLaunch launch(setup);
    engine::GameObject* go = launch.world.CreateGameObject("NoText");
    I18nElement* element = go->AddComponent<I18nElement>();
    EXPECT_EQ(launch.Errors(), std::vector<std::string>{"Text component not found for translation"});
    EXPECT_EQ(launch.i18n->onChange.count(), 0u);
    // The element found no label and did not subscribe. A direct update, its destruction and a
    // later language change must all pass without touching a missing Text.
    element->UpdateText();
    launch.world.DestroyImmediate(go);
    launch.i18n->SetLanguage("EN");
}

TEST_F(I18nTest, LabelWithoutAHubKeepsItsText) {
    KitLaunch launch(setup);
    // With the hub gone the element has no manager to ask, so the label must keep the text it was
    // authored with.
    launch.world.DestroyImmediate(launch.hubObject);
    engine::Text* label = launch.Label("PLAY");
    EXPECT_EQ(label->text(), "PLAY");
}

// --- language buttons and shipped assets -----------------------------------------------------------------------

TEST_F(I18nTest, LanguageButtonShowsItsFlagAndSwitchesTheLanguage) {
    setup.assets = fs::path(PELLARA_SOURCE_DIR) / "assets";
    KitLaunch launch(setup);
    ASSERT_EQ(launch.i18n->GetLanguage(), "EN");
    engine::GameObject* go = launch.world.CreateGameObject("LangFR");
    LangSelector* selector = go->AddComponent<LangSelector>();
    engine::Button* button = go->AddComponent<engine::Button>();
    selector->bLang = engine::Ref<engine::Button>(button);
    selector->icon = engine::Ref<engine::Image>(go->AddComponent<engine::Image>());
    int earlier = 0, chosen = 0;
    // Added before Init, which replaces the listeners already on the button: after the press this
    // counter is still 0.
    button->onClick.AddListener([&earlier] { ++earlier; });

    // Sets the flag at once, before any press, and ties the button to FR. A press switches and
    // stores the language and calls the given callback once.
    selector->Init("FR", [&chosen] { ++chosen; });
    ASSERT_NE(selector->icon->sprite, nullptr);
    EXPECT_EQ(selector->icon->sprite, launch.i18n->GetLangSprite("FR"));
    button->Press();
    EXPECT_EQ(launch.i18n->GetLanguage(), "FR");
    EXPECT_EQ(launch.data->GetLanguage(), "FR");
    // Compares pointers, so the manager has to hand out the same sprite for FR each time.
    EXPECT_EQ(launch.i18n->GetCurrentSprite(), selector->icon->sprite);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(earlier, 0);
}

TEST(I18nAssets, EveryShippedLanguageLoadsWithAFlagAndTheEnglishKeys) {
    const test_support::TempDir dir("pellara-i18n");
    LaunchSetup setup;
    setup.folder = dir;
    setup.assets = test_support::ShippedAssets();
    {
        KitLaunch launch(setup);
        const std::vector<std::string> languages = launch.i18n->AvailableLanguages();
        // These languages have to ship. The catalog may offer more, and the loop below checks
        // whatever it lists.
        for (const char* required : {"EN", "FR", "DE", "ES", "IT", "PT", "VI"})
            EXPECT_TRUE(launch.resources->HasLanguage(required)) << required;

        // A table that does not load gives an empty set. Two missing tables would then compare as
        // equal, which is why the English sets are checked to be non-empty before they serve as
        // the reference.
        const auto keys = [&launch](const std::string& path) {
            std::set<std::string> out;
            if (auto table = launch.resources->LoadStrings(path)) for (const auto& entry : *table) out.insert(entry.first);
            return out;
        };
        const std::set<std::string> gameKeys = keys("I18n/EN"), baseKeys = keys("I18nBase/EN");
        EXPECT_FALSE(gameKeys.empty());
        EXPECT_FALSE(baseKeys.empty());
        for (const std::string& code : languages) {
            SCOPED_TRACE(code);
            // The sets must match exactly, so a key added to or removed from the English file has
            // to be changed in every listed language too.
            EXPECT_EQ(keys("I18n/" + code), gameKeys);
            EXPECT_EQ(keys("I18nBase/" + code), baseKeys);
            EXPECT_NE(launch.i18n->GetLangSprite(code), nullptr);
            launch.i18n->SetLanguage(code);
            EXPECT_EQ(launch.i18n->GetLanguage(), code);
        }
        // Checked once after the loop, so it covers the errors of all the loads above, base files
        // included.
        EXPECT_TRUE(launch.Errors().empty()) << launch.Errors().front();
    }
}

} // namespace
