#pragma once
// Device and system facts as the desktop reports them, the device and advertising identifiers, opening a web
// address and the quit request. One Platform per program, built from PlatformSettings and polled once per frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/system_language.h"

namespace engine {

class Log;

// How the application was installed; the desktop cannot tell, so it reports what the settings say.
enum class InstallMode { Unknown = 0, Store = 1, DeveloperBuild = 2 };

// The version text this build was configured with (CMake's PELLARA_APP_VERSION).
std::string BuildAppVersion();
// True when the platform module was compiled as a Debug build.
bool IsDebugBuild();

// Starts `program` with `args` as its own argument list (no shell); true when it could be started.
using ProgramLauncher = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;

struct PlatformSettings {
    // Folder for the identifiers kept between runs; created when needed. Empty keeps them for this run only.
    std::string dataDir;
    // The application's package identifier; also salts the device identifier.
    std::string packageId = "com.pellara.game";
    std::string appVersion = BuildAppVersion();
    // The store that installed the application; a desktop install has none, hence empty.
    std::string installerName;
    InstallMode installMode = InstallMode::Unknown;
    bool debugBuild = IsDebugBuild();
    // When on, the advertising identifier answers all zeros with tracking disabled.
    bool limitAdTracking = false;
    // Locale to read the language from; empty reads LC_ALL / LC_MESSAGES / LANG.
    std::string locale;
    // Prefix for the system files read (/etc, /proc, /sys); empty is the real root. Tests point it at fixtures.
    std::string systemRoot;
    // Starts the URL opener; empty uses posix_spawn. Tests inject a recorder.
    ProgramLauncher launcher;
    // Receives warnings (unreadable or corrupt identifier files, refused URLs); may be null.
    Log* log = nullptr;
};

struct AdvertisingIdAnswer {
    // Canonical UUID text; all zeros when ad tracking is limited.
    std::string id;
    bool trackingEnabled = false;
    // Empty unless the identifier could not be obtained.
    std::string error;
};

class Platform {
public:
    // Reads the system facts and works out the device identifier at once (a few small file reads).
    explicit Platform(const PlatformSettings& settings);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Once per frame on the main thread: delivers pending advertising identifier answers and reaps finished
    // URL-opener processes.
    void Poll();

    // Device facts.
    const std::string& DeviceModel() const;        // DMI product name, else "Desktop"
    const std::string& OperatingSystem() const;    // "<PRETTY_NAME> (<kernel name> <release> <machine>)"
    int SystemMemoryMb() const;                     // total RAM in MiB
    int ProcessorCount() const;                     // online logical processors, >= 1
    int ProcessorFrequencyMhz() const;              // maximum (else current) clock of cpu0 in MHz; 0 if unknown
    const std::string& ProcessorType() const;       // cpuinfo model name, else the machine architecture
    const std::string& DeviceType() const;          // "Desktop"

    // Application facts.
    const std::string& PackageId() const;
    const std::string& InstallerName() const;
    InstallMode GetInstallMode() const;
    const std::string& AppVersion() const;
    bool DebugBuild() const;

    const SystemLanguage& Language() const;

    // Screen size in pixels, set by the window or renderer at run time; 0 x 0 until then.
    void SetScreenSize(int width, int height);
    int ScreenWidth() const;
    int ScreenHeight() const;

    // 64 hex characters: SHA-256 of the machine id (or of a random seed kept in the data folder when the machine
    // has none) salted with the package identifier. Stable across runs; the raw machine id never leaves here.
    const std::string& DeviceUniqueId() const;

    // Asks for the advertising identifier; `done` runs on a later Poll(), never inside this call. The desktop
    // keeps a random UUID in the data folder, standing in for the phone's advertising identifier.
    void RequestAdvertisingId(std::function<void(const AdvertisingIdAnswer&)> done);

    // Opens an http or https address in the desktop's browser (xdg-open, without a shell); a store address
    // ("market://details?id=<package>") opens the store's web page for it. Every other scheme is refused with
    // a logged warning; false when refused or when the opener could not start.
    bool OpenUrl(std::string_view url);

    // The quit request: set by the window's close or the game; the frame loop ends when it reads true.
    void RequestQuit();
    bool QuitRequested() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
