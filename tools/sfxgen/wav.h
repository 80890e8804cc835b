#pragma once
// 16-bit PCM mono WAV files, and writing a file so that no reader ever sees it half-written.
#include <cstdint>
#include <string>
#include <vector>

namespace sfxgen {

// Rounds samples in [-1, 1] to 16-bit (values beyond are clamped).
std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples);

// A complete RIFF/WAVE file: a 44-byte header (PCM, mono, 16 bits) and the little-endian samples.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

enum class WriteOutcome { Written, Unchanged, Failed };

// Writes `bytes` to a temporary file beside `path` and renames it over `path`. A file that already holds exactly
// these bytes is left alone (its time stamp too). On failure `error` names the file and the cause.
WriteOutcome WriteFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace sfxgen
