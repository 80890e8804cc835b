/*
 * Converts float samples to 16-bit values, builds a WAV file from them in memory and replaces
 * files on disk. The output of ToPcm16 is the input of EncodeWav, whose bytes suit
 * WriteFileAtomic. The first two do no file access, so I/O errors arise in the last step alone and
 * are reported through its outcome and error text.
 */
#include "tools/sfxgen/wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace sfxgen {
namespace {

// Shifting the bytes out lowest first gives little-endian output whatever the byte order of the
// machine.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Reads exactly four characters and writes no terminator, so a shorter tag needs padding, as in
// "fmt ".
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> out;
    out.reserve(samples.size());
    for (float s : samples) {
        double v = std::clamp(static_cast<double>(s), -1.0, 1.0);
        // Scaling by 32767 on both sides keeps the range symmetric: -1 becomes -32767, and 0.5
        // gives 16383.5, which rounds to 16384.
        out.push_back(static_cast<std::int16_t>(std::lround(v * 32767.0)));
    }
    return out;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36. One second at 22050 Hz
    // has 44100 data bytes and stores 44136 here.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);                                       // fmt chunk size
    Put16(out, 1);                                        // PCM
    Put16(out, 1);                                        // mono
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
    Put16(out, 2);                                        // bytes per frame
    Put16(out, 16);                                       // bits per sample
    PutTag(out, "data");
    Put32(out, dataBytes);
    // The cast keeps the bit pattern, so -1 is written as FF FF.
    for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

WriteOutcome WriteFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    {
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (old == bytes) return WriteOutcome::Unchanged;
        }
    }
    // The process id keeps two builds writing the same tree from sharing a temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = temp + ": cannot create the file: " + std::strerror(errno);
            return WriteOutcome::Failed;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk shows up in the check below. Left to
        // the destructor, that error would go unnoticed and a short file would be renamed into
        // place.
        out.close();
        if (!out) {
            error = temp + ": cannot write the file";
            std::remove(temp.c_str());
            return WriteOutcome::Failed;
        }
    }
    std::error_code ec;
    // Both names are in one directory, so this replaces the directory entry and does not copy
    // data. Until it succeeds the old file stays as it was.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = path + ": cannot replace the file: " + ec.message();
        std::remove(temp.c_str());
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

}  // namespace sfxgen
