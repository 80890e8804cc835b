/*
 * Walks the chunks of a RIFF/WAVE file and builds a clip from its PCM samples, then exposes that
 * parser as the ".wav" loader. Format values gather in locals until the data chunk arrives, and
 * the clip is created only at that point, so callers get a filled clip or null plus a reason. The
 * parser knows nothing of the database; the loader adds the file path to its message.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>

#include "engine/assets/asset_database.h"

namespace engine {

namespace {

// Little-endian read: bytes 44 AC 00 00 give 0xAC44, or 44100. The uint8_t casts come first
// because a signed char would extend its sign into the higher bits. There is no bounds check, so
// the caller must ensure four bytes exist at `at`.
uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

} // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    bool haveFormat = false;
    uint16_t channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    // Starts past the 12-byte RIFF header. The condition guarantees a full chunk header, and so
    // body <= bytes.size(), which keeps the subtraction below from wrapping.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const uint32_t size = U32(bytes, at + 4);
        const size_t body = at + 8;
        const bool fits = size <= bytes.size() - body;
        if (id == "fmt ") {
            // The reads below reach body + 15, hence the minimum of 16.
            if (!fits || size < 16) {
                error = "fmt chunk is truncated";
                return nullptr;
            }
            uint16_t tag = U16(bytes, body);
            if (tag == kFormatExtensible && size >= 40) tag = U16(bytes, body + 24); // the sub-format's first field
            channels = U16(bytes, body + 2);
            rate = U32(bytes, body + 4);
            blockAlign = U16(bytes, body + 12);
            bits = U16(bytes, body + 14);
            if (tag != kFormatPcm) {
                error = "unsupported encoding " + std::to_string(tag) + " (PCM only)";
                return nullptr;
            }
            if (channels != 1 && channels != 2) {
                error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo)";
                return nullptr;
            }
            if (bits != 8 && bits != 16) {
                error = "unsupported sample size " + std::to_string(bits) + " bits (8 or 16)";
                return nullptr;
            }
            // 16-bit stereo must have a block of 2 * 16 / 8 = 4 bytes. Passing this test also
            // means blockAlign is not zero, which the frame division in the data branch needs.
            if (rate == 0 || rate > 384000 || blockAlign != channels * bits / 8) {
                error = "inconsistent format (rate " + std::to_string(rate) + ", block " +
                        std::to_string(blockAlign) + ")";
                return nullptr;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "data chunk before the fmt chunk";
                return nullptr;
            }
            if (!fits) {
                error = "data chunk is truncated (" + std::to_string(size) + " bytes announced, " +
                        std::to_string(bytes.size() - body) + " present)";
                return nullptr;
            }
            std::shared_ptr<AudioClip> clip(new AudioClip());
            clip->channels_ = channels;
            clip->frequency_ = static_cast<int>(rate);
            clip->bits_ = bits;
            // With 4-byte blocks, a size of 10 gives 2 frames and 8 bytes used.
            clip->frames_ = static_cast<int>(size / blockAlign); // a trailing partial frame is dropped
            const size_t used = static_cast<size_t>(clip->frames_) * blockAlign;
            clip->data_.resize(used);
            // An empty data chunk yields a valid clip of zero frames; the test avoids handing
            // memcpy the possibly null pointer of an empty vector.
            if (used > 0) std::memcpy(clip->data_.data(), bytes.data() + body, used);
            return clip;
        }
        // A cut-off chunk of another kind ends the walk, and the result is the "no data chunk" or
        // "no fmt chunk" error.
        if (!fits) break;
        // A chunk at 12 with size 5 has its body at 20, so the next starts at 20 + 5 + 1 = 26.
        at = body + size + (size & 1u); // chunks are padded to an even size
    }
    error = haveFormat ? "no data chunk" : "no fmt chunk";
    return nullptr;
}

void RegisterAudioLoaders(AssetDatabase& db) {
    // Both returns spell out shared_ptr<Asset> because a lambda's deduced return type must be the
    // same in each.
    db.RegisterLoader(typeid(AudioClip), ".wav", [](const AssetFile& file, AssetDatabase& database) {
        std::string error;
        std::shared_ptr<AudioClip> clip = AudioClip::FromWav(file.bytes, error);
        if (!clip) {
            database.ReportError(file.fullPath, "", "broken WAV: " + error);
            return std::shared_ptr<Asset>();
        }
        return std::shared_ptr<Asset>(clip);
    });
}

} // namespace engine
