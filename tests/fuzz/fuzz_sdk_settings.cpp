// The SDK simulations' settings file (shipped, and the one a player may put in the data folder).
#include "engine/core/log.h"
#include "engine/sdk/sdk_settings.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Log log;
    log.SetThreshold(engine::LogLevel::Error);
    engine::SdkSimulationSettings settings;
    engine::ReadSdkSimulationSettings(fuzz_support::Text(data, size), "sdk-settings.json", settings, log);
    return 0;
}
