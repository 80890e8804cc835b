/*
 * Gathers the facts of a Linux desktop once, at construction, and answers later queries about them
 * from memory. The constructor copies the settings, reads the system files, then hashes a seed
 * with the package identifier to get the device id. An advertising identifier takes two steps: the
 * request queues the callback together with its answer, and Poll() runs it. Opening an address
 * first rewrites or refuses it, then starts xdg-open, whose process id is kept until Poll() or the
 * destructor finds it finished. Nothing here takes a lock, so calls from several threads would
 * need ordering from outside.
 */
#include "engine/platform/platform.h"

#include "engine/core/log.h"
#include "engine/platform/sha256.h"
#include "engine/platform/uuid.h"

#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

// Sections: file helpers, system facts, identifiers, Platform.

#ifndef PELLARA_APP_VERSION
#error "PELLARA_APP_VERSION must be defined by engine/platform/CMakeLists.txt"
#endif

namespace engine {

namespace fs = std::filesystem;

std::string BuildAppVersion() { return PELLARA_APP_VERSION; }

// The answer is fixed when this source file is compiled, so a caller built with other flags still
// gets the setting of this module.
bool IsDebugBuild() {
#ifdef PELLARA_DEBUG_BUILD
    return true;
#else
    return false;
#endif
}

namespace {

// ---- file helpers

std::string Trim(std::string_view text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    // Text that is empty or all whitespace has no first character to keep; without this return the
    // length below would be computed from npos.
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

// Returns nullopt for a file that cannot be opened, while an empty file gives an empty string.
// Callers here use value_or("") and so treat both alike.
std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// Writes through a temporary file and a rename, so a crash never leaves half an identifier behind.
bool WriteTextAtomically(const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return false;
    // The temporary file sits beside the target, which keeps both on one file system; a rename
    // cannot cross from one to another.
    fs::path temporary = path;
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the rename, so the complete text has been
        // handed over by the time the file gets its final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) return false;
    }
    fs::rename(temporary, path, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

// ---- system facts

// The value of "key : value" lines of /proc/cpuinfo for the first processor listed.
std::string CpuInfoValue(const std::string& cpuinfo, std::string_view key) {
    std::istringstream lines(cpuinfo);
    std::string line;
    while (std::getline(lines, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Keys are padded with tabs in /proc/cpuinfo, so the part before the colon is trimmed
        // before comparing. Returning at the first match is what limits the answer to the first
        // processor.
        if (Trim(std::string_view(line).substr(0, colon)) == key) return Trim(std::string_view(line).substr(colon + 1));
    }
    return {};
}

std::string OsReleasePrettyName(const std::string& osRelease) {
    std::istringstream lines(osRelease);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        // 12 is the length of "PRETTY_NAME=".
        std::string value = Trim(std::string_view(line).substr(12));
        // Quotes come off only as a matching pair: "Debian" in double quotes becomes Debian. The
        // size test keeps a lone quote, which is both front and back, from being taken for a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

// Reads the text as a decimal number and rounds it, since the clock in /proc/cpuinfo has a
// fraction: "3599.998" gives 3600. Empty, non-numeric, negative or non-finite text gives 0, which
// callers take as unknown.
int ParseInt(const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value) || value < 0 || value > 1e12) return 0;
    return static_cast<int>(std::lround(value));
}

// ---- identifiers

bool IsCanonicalUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The store's web address that stands in on the desktop for a "market:" address (the store app's scheme).
constexpr std::string_view kMarketScheme = "market:";
constexpr std::string_view kStoreWebPrefix = "https://play.google.com/store/apps/";

// Only `text` is lowered, so `prefix` must already be in lower case or it can never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// What the desktop opens for `url`: http and https addresses as they are, a store address as the store's web
// page; empty for every other scheme, an address without anything after its scheme, or one holding whitespace
// or control characters (they have no place in an address and could confuse the opener).
std::string DesktopAddress(std::string_view url) {
    const bool controls = std::any_of(url.begin(), url.end(), [](char c) {
        // Going through unsigned char keeps the bytes of UTF-8 text above 0x7f; as negative char
        // values they would pass the <= 0x20 test and be refused.
        unsigned char u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
    if (controls) return {};
    for (std::string_view web : {std::string_view("https://"), std::string_view("http://")})
        if (StartsWithNoCase(url, web)) return url.size() > web.size() ? std::string(url) : std::string();
    if (StartsWithNoCase(url, kMarketScheme)) {
        std::string_view rest = url.substr(kMarketScheme.size());
        if (rest.starts_with("//")) rest.remove_prefix(2);
        return rest.empty() ? std::string() : std::string(kStoreWebPrefix) + std::string(rest);
    }
    return {};
}

// Makes an address fit for one log line: control characters, line breaks included, become '?', and
// text beyond 80 bytes is cut and marked with "...".
std::string Printable(std::string_view text) {
    std::string out(text.substr(0, 80));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text.size() > 80 ? out + "..." : out;
}

constexpr const char* kZeroUuid = "00000000-0000-0000-0000-000000000000";

} // namespace

struct Platform::Impl {
    PlatformSettings settings;
    std::string deviceModel;
    std::string operatingSystem;
    int memoryMb = 0;
    int processorCount = 1;
    int processorMhz = 0;
    std::string processorType;
    std::string deviceType = "Desktop";
    SystemLanguage language;
    int screenWidth = 0;
    int screenHeight = 0;
    std::string deviceId;
    // Empty until the first request that needs it; from then on it holds the same value for the
    // rest of the run.
    std::optional<std::string> advertisingId;
    // Each callback is stored with the answer worked out when it was requested, so Poll() only has
    // to deliver it.
    std::vector<std::pair<std::function<void(const AdvertisingIdAnswer&)>, AdvertisingIdAnswer>> pendingAnswers;
    // Process ids of started openers that have not been reaped yet.
    std::vector<pid_t> openers;
    bool quitRequested = false;

    fs::path SystemPath(const char* path) const {
        // `path` must start with '/'. Skipping that slash makes it relative; joining an absolute
        // path would discard systemRoot and read the real file.
        return settings.systemRoot.empty() ? fs::path(path) : fs::path(settings.systemRoot) / (path + 1);
    }

    void Warn(const std::string& line) const {
        if (settings.log) settings.log->Warning(line);
    }

    void ReadFacts() {
        deviceModel = Trim(ReadText(SystemPath("/sys/devices/virtual/dmi/id/product_name")).value_or(""));
        if (deviceModel.empty()) deviceModel = "Desktop";

        utsname uts{};
        bool haveUname = uname(&uts) == 0;
        std::string kernel = haveUname ? std::string(uts.sysname) + " " + uts.release + " " + uts.machine : "";
        std::string pretty = OsReleasePrettyName(ReadText(SystemPath("/etc/os-release")).value_or(""));
        // /etc/os-release comes first and /usr/lib/os-release is the fallback. With neither name
        // found, the kernel text stands alone, and "Linux" is used if uname failed too.
        if (pretty.empty()) pretty = OsReleasePrettyName(ReadText(SystemPath("/usr/lib/os-release")).value_or(""));
        if (pretty.empty()) operatingSystem = kernel.empty() ? "Linux" : kernel;
        else operatingSystem = kernel.empty() ? pretty : pretty + " (" + kernel + ")";

        struct sysinfo info {};
        // totalram counts units of mem_unit bytes. It is widened to 64 bits before multiplying, so
        // the product does not overflow where unsigned long has 32 bits.
        if (sysinfo(&info) == 0)
            memoryMb = static_cast<int>(static_cast<unsigned long long>(info.totalram) * info.mem_unit / (1024ull * 1024ull));
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        processorCount = online > 0 ? static_cast<int>(online) : 1;

        std::string cpuinfo = ReadText(SystemPath("/proc/cpuinfo")).value_or("");
        int maxKhz = ParseInt(Trim(ReadText(SystemPath("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")).value_or("")));
        // The cpufreq file is in kHz and is rounded to the nearest MHz: 3599999 gives (3599999 +
        // 500) / 1000 = 3600. The cpuinfo clock is used only when that file gives nothing.
        processorMhz = maxKhz > 0 ? (maxKhz + 500) / 1000 : ParseInt(CpuInfoValue(cpuinfo, "cpu MHz"));
        // The first key with a value wins, so the order is the order of preference; the uname
        // machine name is used when all three are missing.
        for (std::string_view key : {"model name", "Hardware", "Processor"}) {
            processorType = CpuInfoValue(cpuinfo, key);
            if (!processorType.empty()) break;
        }
        if (processorType.empty() && haveUname) processorType = uts.machine;
    }

    // The machine's own id, else a random seed kept in the data folder (made on first use).
    std::string DeviceSeed() {
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::string id = Trim(ReadText(SystemPath(path)).value_or(""));
            if (!id.empty()) return id;
        }
        if (settings.dataDir.empty()) {
            Warn("Platform: no machine id and no data folder; the device id lasts for this run only");
            return NewUuidV4();
        }
        fs::path file = fs::path(settings.dataDir) / "device-seed";
        std::string stored = Trim(ReadText(file).value_or(""));
        if (IsCanonicalUuid(stored)) return stored;
        // A missing or blank file is the normal first run and stays silent; only other text that
        // is not a UUID is reported before being replaced.
        if (!stored.empty()) Warn("Platform: device seed file " + file.string() + " is corrupt; making a new one");
        std::string seed = NewUuidV4();
        if (!WriteTextAtomically(file, seed + "\n"))
            Warn("Platform: cannot write " + file.string() + "; the device id lasts for this run only");
        return seed;
    }

    // Returns the cached identifier, or the one in the data folder, or a new one that it tries to
    // store there. The reference points into `advertisingId`.
    const std::string& AdvertisingId() {
        if (advertisingId) return *advertisingId;
        if (settings.dataDir.empty()) return advertisingId.emplace(NewUuidV4());
        fs::path file = fs::path(settings.dataDir) / "advertising-id";
        std::string stored = Trim(ReadText(file).value_or(""));
        if (IsCanonicalUuid(stored)) return advertisingId.emplace(stored);
        if (!stored.empty()) Warn("Platform: advertising id file " + file.string() + " is corrupt; making a new one");
        advertisingId = NewUuidV4();
        if (!WriteTextAtomically(file, *advertisingId + "\n"))
            Warn("Platform: cannot write " + file.string() + "; the advertising id lasts for this run only");
        return *advertisingId;
    }

    bool SpawnOpener(const std::string& url) {
        std::string program = "xdg-open";
        // The argument list must end with a null pointer. The address is a single element, so
        // characters such as '&' or ';' in it have no shell to interpret them.
        std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
        // Kept so that ReapOpeners() can collect the exit status; an uncollected child stays in
        // the process table as a zombie. True means that the process was started, not that a page
        // was shown.
        openers.push_back(pid);
        return true;
    }

    void ReapOpeners() {
        openers.erase(std::remove_if(openers.begin(), openers.end(),
                                     [](pid_t pid) {
                                         int status = 0;
                                         // With WNOHANG, waitpid returns 0 while the child still
                                         // runs, and that keeps the entry. A finished child gives
                                         // its pid and an error gives -1; both drop it.
                                         return waitpid(pid, &status, WNOHANG) != 0;
                                     }),
                      openers.end());
    }
};

Platform::Platform(const PlatformSettings& settings) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    // The settings must be in place before the calls below, which read systemRoot, dataDir and log
    // from them.
    m.settings = settings;
    m.ReadFacts();
    m.language = LanguageFromLocale(settings.locale.empty() ? LocaleFromEnvironment() : settings.locale);
    // The prefix, the newlines and the order of the parts all feed the hash, so changing one of
    // them gives every installation a new device id. Two package identifiers on one machine get
    // different ids.
    m.deviceId = Sha256Hex("pellara-device\n" + settings.packageId + "\n" + m.DeviceSeed());
}

// Collects openers that have already finished; one still running is not waited for, so shutdown
// does not block on it.
Platform::~Platform() { impl_->ReapOpeners(); }

void Platform::Poll() {
    Impl& m = *impl_;
    m.ReapOpeners();
    // Swapped out first, so a callback that asks again is answered on the next poll, not in this loop.
    auto answers = std::move(m.pendingAnswers);
    m.pendingAnswers.clear();
    for (auto& [done, answer] : answers) done(answer);
}

const std::string& Platform::DeviceModel() const { return impl_->deviceModel; }
const std::string& Platform::OperatingSystem() const { return impl_->operatingSystem; }
int Platform::SystemMemoryMb() const { return impl_->memoryMb; }
int Platform::ProcessorCount() const { return impl_->processorCount; }
int Platform::ProcessorFrequencyMhz() const { return impl_->processorMhz; }
const std::string& Platform::ProcessorType() const { return impl_->processorType; }
const std::string& Platform::DeviceType() const { return impl_->deviceType; }
const std::string& Platform::PackageId() const { return impl_->settings.packageId; }
const std::string& Platform::InstallerName() const { return impl_->settings.installerName; }
InstallMode Platform::GetInstallMode() const { return impl_->settings.installMode; }
const std::string& Platform::AppVersion() const { return impl_->settings.appVersion; }
bool Platform::DebugBuild() const { return impl_->settings.debugBuild; }
const SystemLanguage& Platform::Language() const { return impl_->language; }

// Negative sizes are stored as 0.
void Platform::SetScreenSize(int width, int height) {
    impl_->screenWidth = std::max(0, width);
    impl_->screenHeight = std::max(0, height);
}
int Platform::ScreenWidth() const { return impl_->screenWidth; }
int Platform::ScreenHeight() const { return impl_->screenHeight; }

const std::string& Platform::DeviceUniqueId() const { return impl_->deviceId; }

void Platform::RequestAdvertisingId(std::function<void(const AdvertisingIdAnswer&)> done) {
    // An empty callback is ignored; queued, it would throw std::bad_function_call when Poll()
    // invoked it.
    if (!done) return;
    Impl& m = *impl_;
    AdvertisingIdAnswer answer;
    // With tracking limited, the stored identifier is neither read nor created, and
    // trackingEnabled keeps its default of false.
    if (m.settings.limitAdTracking) {
        answer.id = kZeroUuid;
    } else {
        answer.id = m.AdvertisingId();
        answer.trackingEnabled = true;
    }
    m.pendingAnswers.emplace_back(std::move(done), std::move(answer));
}

bool Platform::OpenUrl(std::string_view url) {
    Impl& m = *impl_;
    const std::string text = DesktopAddress(url);
    // An empty result is how DesktopAddress() reports a refusal, so nothing is started for it.
    if (text.empty()) {
        m.Warn("Platform: refused to open \"" + Printable(url) + "\": only http, https and market addresses are opened");
        return false;
    }
    bool started = m.settings.launcher ? m.settings.launcher("xdg-open", {text}) : m.SpawnOpener(text);
    if (!started) m.Warn("Platform: could not start xdg-open for \"" + Printable(url) + "\"");
    return started;
}

void Platform::RequestQuit() { impl_->quitRequested = true; }
bool Platform::QuitRequested() const { return impl_->quitRequested; }

} // namespace engine
