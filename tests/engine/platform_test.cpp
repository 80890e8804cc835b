/*
 * Checks the engine's platform layer: random identifiers, SHA-256, the mapping from locale names
 * to languages, and the Platform class. A Platform gets its surroundings through PlatformSettings,
 * so the tests plant files under a fake system root, build a Platform on it and compare the
 * answers. Several tests build a second Platform on the same folders, which shows whether a value
 * was kept on disk or just in memory. Advertising ids are requested first and delivered by a later
 * Poll, and OpenUrl goes through a launcher function that the tests replace. Warnings are checked
 * through a memory sink on the shared log.
 */
#include "engine/platform/platform.h"

#include "engine/core/log.h"
#include "engine/platform/sha256.h"
#include "engine/platform/uuid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// A scratch folder per test holding a fake system root ("root/") and a data folder ("data/").
class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the test alone. Clearing it first removes what an interrupted
        // run left behind, such as a device-seed that would make a first start look like a second
        // one.
        dir_ = fs::path(PELLARA_BINARY_DIR) / "test-scratch" / "platform" / info->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.AddSink(&sink_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The path must be relative: with a leading slash, operator/ would drop the scratch folder and
    // point at the real system file. The temporary stream truncates and then closes at the end of
    // the statement, so a Platform built next finds the complete new text.
    void WriteRootFile(const std::string& path, const std::string& text) {
        fs::path file = dir_ / "root" / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::string Root() const { return (dir_ / "root").string(); }
    std::string Data() const { return (dir_ / "data").string(); }

    // Returns a new value on each call with the same folders and log, so a test can change one
    // field and build a further Platform that differs in just that.
    engine::PlatformSettings Settings() {
        engine::PlatformSettings settings;
        settings.systemRoot = Root();
        settings.dataDir = Data();
        settings.log = &log_;
        settings.locale = "en_US.UTF-8";
        return settings;
    }

    fs::path dir_;
    // Declared before log_, which is given its address: members are destroyed in reverse order, so
    // the sink outlives the log.
    engine::MemorySink sink_;
    engine::Log log_;
};

TEST(Uuid, ManyDrawsAreCanonicalVersion4AndDistinct) {
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    std::set<char> variants;
    for (int i = 0; i < 2000; ++i) {
        std::string id = engine::NewUuidV4();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        // Index 19 is the first digit of the fourth group: 8 + 4 + 4 digits and three hyphens come
        // before it.
        variants.insert(id[19]);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000u);
    // With four equally likely values, the chance that 2000 draws miss one of them is about 4 *
    // 0.75^2000, so a failure here means biased bits and not bad luck.
    EXPECT_EQ(variants.size(), 4u) << "the variant nibble should take all of 8, 9, a and b";
}

TEST(Sha256, MatchesTheStandardTestVectors) {
    // The digest is compared as text, so it must be 64 lowercase hex digits. The empty message
    // covers the case where the hashed block is padding alone.
    EXPECT_EQ(engine::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(engine::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(SystemLanguage, LocaleNamesMapToCodeAndEnglishName) {
    struct Case {
        const char* locale;
        const char* code;
        const char* name;
    };
    // The language part decides the code, in lower case, and the territory matters for Chinese: TW
    // or Hant gives Traditional, CN gives Simplified, and a bare "zh" stays plain "Chinese". The
    // old codes "iw" and "in" become "he" and "id". A well-formed code without a known name, such
    // as "sw", keeps its code beside "Unknown", while "C", "POSIX" and malformed names give an
    // empty code.
    const Case cases[] = {
        {"fr_FR.UTF-8", "fr", "French"},
        {"vi_VN.UTF-8", "vi", "Vietnamese"},
        {"de_DE", "de", "German"},
        {"en-US", "en", "English"},
        {"pt_BR.UTF-8", "pt", "Portuguese"},
        {"es_ES@euro", "es", "Spanish"},
        {"ca_ES.UTF-8", "ca", "Catalan"},
        {"uk_UA", "uk", "Ukrainian"},
        {"zh_CN.UTF-8", "zh", "Chinese Simplified"},
        {"zh_TW.Big5", "zh", "Chinese Traditional"},
        {"zh-Hant-HK", "zh", "Chinese Traditional"},
        {"zh", "zh", "Chinese"},
        {"iw_IL", "he", "Hebrew"},
        {"he_IL.UTF-8", "he", "Hebrew"},
        {"in_ID", "id", "Indonesian"},
        {"nb_NO.UTF-8", "nb", "Norwegian"},
        {"sr_RS@latin", "sr", "Serbo-Croatian"},
        {"hr_HR", "hr", "Serbo-Croatian"},
        {"hi_IN", "hi", "Hindi"},
        {"FR_fr", "fr", "French"},
        {"sw_KE", "sw", "Unknown"},
        {"C", "", "Unknown"},
        {"POSIX", "", "Unknown"},
        {"C.UTF-8", "", "Unknown"},
        {"", "", "Unknown"},
        {"../../x", "", "Unknown"},
        {"fr$", "", "Unknown"},
    };
    for (const Case& c : cases) {
        engine::SystemLanguage language = engine::LanguageFromLocale(c.locale);
        EXPECT_EQ(language.code, c.code) << c.locale;
        EXPECT_EQ(language.name, c.name) << c.locale;
    }
}

TEST_F(PlatformFixture, ReadsDeviceFactsFromTheSystemFiles) {
    WriteRootFile("sys/devices/virtual/dmi/id/product_name", "ThinkPad X1 Carbon\n");
    WriteRootFile("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    // Two processors with different clocks show that the first entry is used and rounded: 2245.786
    // gives 2246, where truncation would give 2245 and an average about 1623.
    WriteRootFile("proc/cpuinfo", "processor\t: 0\nmodel name\t: Test CPU 9000\ncpu MHz\t\t: 2245.786\n\n"
                                  "processor\t: 1\nmodel name\t: Test CPU 9000\ncpu MHz\t\t: 1000.000\n");
    engine::Platform platform(Settings());
    EXPECT_EQ(platform.DeviceModel(), "ThinkPad X1 Carbon");
    // rfind with position 0 tests for a prefix. The text after "(Linux " is left open because it
    // depends on the machine running the test.
    EXPECT_EQ(platform.OperatingSystem().rfind("Debian GNU/Linux 12 (bookworm) (Linux ", 0), 0u) << platform.OperatingSystem();
    EXPECT_EQ(platform.ProcessorType(), "Test CPU 9000");
    EXPECT_EQ(platform.ProcessorFrequencyMhz(), 2246);
    // Processor count and memory have no planted file here, so only lower bounds can be checked.
    EXPECT_GE(platform.ProcessorCount(), 1);
    EXPECT_GT(platform.SystemMemoryMb(), 0);
    EXPECT_EQ(platform.DeviceType(), "Desktop");

    // This file holds kHz, unlike the MHz of cpuinfo: 3600000 / 1000 = 3600. The cpuinfo file is
    // still present, so both sources compete.
    WriteRootFile("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3600000\n");
    EXPECT_EQ(engine::Platform(Settings()).ProcessorFrequencyMhz(), 3600) << "the maximum clock wins over the current one";
}

TEST_F(PlatformFixture, MissingSystemFilesGiveTheDocumentedFallbacks) {
    // SetUp does not create "root", so every lookup below it fails, as on a system that lacks
    // these files.
    engine::Platform platform(Settings());
    EXPECT_EQ(platform.DeviceModel(), "Desktop");
    EXPECT_EQ(platform.ProcessorFrequencyMhz(), 0);
    EXPECT_FALSE(platform.ProcessorType().empty()) << "falls back to the machine architecture";
    EXPECT_EQ(platform.OperatingSystem().rfind("Linux ", 0), 0u) << platform.OperatingSystem();
}

TEST_F(PlatformFixture, ApplicationFactsComeFromTheSettings) {
    engine::PlatformSettings defaults;
    EXPECT_EQ(defaults.packageId, "com.pellara.game");
    EXPECT_FALSE(defaults.appVersion.empty());
    EXPECT_EQ(defaults.debugBuild, engine::IsDebugBuild());
#ifdef PELLARA_DEBUG_BUILD
    EXPECT_TRUE(engine::IsDebugBuild()) << "the module and this test were built from the same build type";
#else
    EXPECT_FALSE(engine::IsDebugBuild());
#endif

    engine::PlatformSettings settings = Settings();
    settings.appVersion = "2.4.1";
    settings.packageId = "com.example.other";
    settings.installMode = engine::InstallMode::DeveloperBuild;
    settings.locale = "it_IT.UTF-8";
    engine::Platform platform(settings);
    EXPECT_EQ(platform.AppVersion(), "2.4.1");
    EXPECT_EQ(platform.PackageId(), "com.example.other");
    EXPECT_EQ(platform.GetInstallMode(), engine::InstallMode::DeveloperBuild);
    // A developer build was not put there by an installer, so the name is empty and not a
    // placeholder.
    EXPECT_EQ(platform.InstallerName(), "");
    EXPECT_EQ(platform.Language().code, "it");
}

TEST_F(PlatformFixture, DeviceIdIsStableSaltedAndHidesTheMachineId) {
    const std::string machineId = "4f1c2b9e8d7a6c5b4a3f2e1d0c9b8a7f";
    // The newline ends the file as on a real system; the bare id without it is what the
    // comparisons below use.
    WriteRootFile("etc/machine-id", machineId + "\n");
    engine::Platform platform(Settings());
    const std::string id = platform.DeviceUniqueId();
    EXPECT_TRUE(std::regex_match(id, std::regex("^[0-9a-f]{64}$"))) << id;
    EXPECT_EQ(id.find(machineId), std::string::npos);
    EXPECT_NE(id, engine::Sha256Hex(machineId)) << "an unsalted hash would be the same for every game";
    EXPECT_EQ(platform.DeviceUniqueId(), id);
    EXPECT_EQ(engine::Platform(Settings()).DeviceUniqueId(), id);

    // Same machine, different package: the package id must take part in the hash, so two games
    // cannot match their device ids.
    engine::PlatformSettings other = Settings();
    other.packageId = "com.example.other";
    EXPECT_NE(engine::Platform(other).DeviceUniqueId(), id);

    // Same package, different machine id: this shows that the machine's part of the hash counts
    // too.
    WriteRootFile("etc/machine-id", "0000000000000000000000000000000a\n");
    EXPECT_NE(engine::Platform(Settings()).DeviceUniqueId(), id);
}

TEST_F(PlatformFixture, WithoutAMachineIdTheDeviceIdIsKeptInTheDataFolder) {
    // No etc/machine-id is planted, so the id must come from a seed that the first Platform
    // writes. The second one below can agree only by reading that seed back.
    const std::string id = engine::Platform(Settings()).DeviceUniqueId();
    EXPECT_TRUE(fs::exists(fs::path(Data()) / "device-seed"));
    EXPECT_EQ(engine::Platform(Settings()).DeviceUniqueId(), id);

    // A second data folder gets a seed of its own, so the id differs although the system root and
    // package are the same.
    engine::PlatformSettings elsewhere = Settings();
    elsewhere.dataDir = (dir_ / "other-data").string();
    EXPECT_NE(engine::Platform(elsewhere).DeviceUniqueId(), id);

    // An unreadable seed is replaced, which changes the device id once. The last check makes sure
    // the replacement was written, since otherwise the id would change on every start.
    std::ofstream(fs::path(Data()) / "device-seed") << "not a seed";
    std::string fresh = engine::Platform(Settings()).DeviceUniqueId();
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(sink_.Contains("device-seed", engine::LogLevel::Warning));
    EXPECT_EQ(engine::Platform(Settings()).DeviceUniqueId(), fresh) << "the replacement seed is kept";
}

TEST_F(PlatformFixture, AdvertisingIdArrivesOnALaterPollAndIsKept) {
    engine::AdvertisingIdAnswer first;
    int answers = 0;
    {
        engine::Platform platform(Settings());
        // The callback writes to locals declared outside the block, so they outlive the Platform
        // that holds it.
        platform.RequestAdvertisingId([&](const engine::AdvertisingIdAnswer& a) {
            first = a;
            ++answers;
        });
        EXPECT_EQ(answers, 0) << "never answered inside the request";
        platform.Poll();
        EXPECT_EQ(answers, 1);
        // A request is answered once; a further Poll must not repeat it.
        platform.Poll();
        EXPECT_EQ(answers, 1);
    }
    EXPECT_TRUE(std::regex_match(first.id, std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")));
    EXPECT_TRUE(first.trackingEnabled);
    EXPECT_TRUE(first.error.empty());

    // The first Platform is gone by now, so an equal id can only have come from the data folder.
    engine::Platform again(Settings());
    engine::AdvertisingIdAnswer second;
    again.RequestAdvertisingId([&](const engine::AdvertisingIdAnswer& a) { second = a; });
    again.Poll();
    EXPECT_EQ(second.id, first.id);
}

TEST_F(PlatformFixture, AdvertisingIdCallbackThatAsksAgainIsAnsweredNextPoll) {
    engine::Platform platform(Settings());
    int answers = 0;
    // The function captures itself by reference and so must outlive both polls. The counter stops
    // it after one repeat. A Poll that kept going until no request was left would reach 2 answers
    // at once, and with a callback that always asks again it would never return.
    std::function<void(const engine::AdvertisingIdAnswer&)> askAgain = [&](const engine::AdvertisingIdAnswer&) {
        if (++answers == 1) platform.RequestAdvertisingId(askAgain);
    };
    platform.RequestAdvertisingId(askAgain);
    platform.Poll();
    EXPECT_EQ(answers, 1);
    platform.Poll();
    EXPECT_EQ(answers, 2);
}

TEST_F(PlatformFixture, LimitedAdTrackingAnswersZerosAndStoresNothing) {
    engine::PlatformSettings settings = Settings();
    settings.limitAdTracking = true;
    engine::Platform platform(settings);
    engine::AdvertisingIdAnswer answer;
    // Starts as true so that the false below proves the callback wrote it.
    answer.trackingEnabled = true;
    platform.RequestAdvertisingId([&](const engine::AdvertisingIdAnswer& a) { answer = a; });
    platform.Poll();
    EXPECT_EQ(answer.id, "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(answer.trackingEnabled);
    EXPECT_FALSE(fs::exists(fs::path(Data()) / "advertising-id"));
}

TEST_F(PlatformFixture, CorruptAdvertisingIdFileIsReplacedWithAWarning) {
    // Nothing has made the data folder yet, and an ofstream into a missing folder fails silently,
    // which would leave no corrupt file to test.
    fs::create_directories(Data());
    std::ofstream(fs::path(Data()) / "advertising-id") << "{garbage";
    engine::Platform platform(Settings());
    engine::AdvertisingIdAnswer answer;
    platform.RequestAdvertisingId([&](const engine::AdvertisingIdAnswer& a) { answer = a; });
    platform.Poll();
    // 32 hex digits and 4 hyphens.
    EXPECT_EQ(answer.id.size(), 36u);
    EXPECT_TRUE(sink_.Contains("advertising-id", engine::LogLevel::Warning));
    std::string stored;
    // Extraction with >> stops at whitespace, so a trailing newline in the file does not affect
    // the comparison.
    std::ifstream(fs::path(Data()) / "advertising-id") >> stored;
    EXPECT_EQ(stored, answer.id);
}

TEST_F(PlatformFixture, OpenUrlLaunchesOnlyWebAndStoreAddressesAsOneArgument) {
    std::vector<std::vector<std::string>> launched;
    engine::PlatformSettings settings = Settings();
    // Stands in for starting a process: it records the program followed by its arguments as one
    // list and reports success.
    settings.launcher = [&](const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> call = {program};
        call.insert(call.end(), args.begin(), args.end());
        launched.push_back(call);
        return true;
    };
    engine::Platform platform(settings);

    const char* accepted[] = {"https://example.com/privacy?lang=fr&x=1", "http://localhost:8080/", "HTTPS://EXAMPLE.COM/"};
    for (const char* url : accepted) {
        launched.clear();
        EXPECT_TRUE(platform.OpenUrl(url)) << url;
        ASSERT_EQ(launched.size(), 1u) << url;
        // The whole address must be one argument with its case and '&' unchanged; a list of any
        // other length fails the comparison.
        EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url}));
    }
    // The desktop has no store app: a store address opens the store's web page of the package.
    const std::pair<const char*, const char*> store[] = {
        {"market://details?id=com.pellara.game", "https://play.google.com/store/apps/details?id=com.pellara.game"},
        {"MARKET://details?id=a.b", "https://play.google.com/store/apps/details?id=a.b"},
        {"market:details?id=a.b", "https://play.google.com/store/apps/details?id=a.b"}};
    // The scheme matches in any case and with or without "//", and what follows "details?" is
    // carried over to the web address.
    for (const auto& [url, page] : store) {
        launched.clear();
        EXPECT_TRUE(platform.OpenUrl(url)) << url;
        ASSERT_EQ(launched.size(), 1u) << url;
        EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", page}));
    }

    // Refused are other schemes, addresses without a host or package, and ones holding a space or
    // newline. A leading '-' is refused as well, since the launched program could take it for an
    // option.
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "mailto:a@b.c",
                             "https://", "", "example.com", "https://example.com/ ; rm -rf ~",
                             "https://example.com/\n--help", "-https://example.com", "market://",
                             "market:", "market://details?id=a b", "intent://details?id=x"};
    launched.clear();
    for (const char* url : refused) EXPECT_FALSE(platform.OpenUrl(url)) << url;
    EXPECT_TRUE(launched.empty());
    // One log entry per refusal, 14 here. The sink was not cleared since the start, so this also
    // shows that no accepted address logged a refusal.
    EXPECT_EQ(sink_.Count("refused to open"), std::size(refused));
}

TEST_F(PlatformFixture, OpenUrlReportsALauncherThatCannotStart) {
    engine::PlatformSettings settings = Settings();
    settings.launcher = [](const std::string&, const std::vector<std::string>&) { return false; };
    engine::Platform platform(settings);
    EXPECT_FALSE(platform.OpenUrl("https://example.com/"));
    EXPECT_TRUE(sink_.Contains("could not start", engine::LogLevel::Warning));
}

} // namespace
