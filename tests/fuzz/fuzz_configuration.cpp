// The kit's configuration file.
#include "engine/core/log.h"
#include "kit/hub/pl_config.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_target.h"

// One log serves all inputs, with messages below Error filtered out. The parse result is ignored,
// since only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Log log;
    log.SetThreshold(engine::LogLevel::Error);
    Pellara::Hubwork::PLConfig::Parse(fuzz_support::Text(data, size), "PLConfigData.json", log);
    return 0;
}
