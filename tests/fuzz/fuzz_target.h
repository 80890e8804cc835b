#pragma once
// One fuzz target: the function a fuzzing engine calls with each input. Built with clang and
// -DPELLARA_LIBFUZZER=ON it links against libFuzzer; otherwise against fuzz_driver.cpp, which replays the seed
// files and a deterministic series of mutations of them, so the same targets run under GCC's sanitizers.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
