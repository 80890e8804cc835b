#pragma once
// AudioClip: PCM samples loaded from a WAV file (8-bit unsigned or 16-bit signed little-endian PCM, mono or
// stereo, any rate). The samples stay in the clip; each AudioSystem uploads them to its device on first use.
// Stereo clips play unspatialised (OpenAL positions mono sounds only).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {

class AssetDatabase;

class AudioClip final : public Asset {
public:
    int channels() const { return channels_; }
    int frequency() const { return frequency_; } // frames per second
    int bitsPerSample() const { return bits_; }
    int samples() const { return frames_; }      // frames (one sample per channel each)
    float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0; }
    const std::vector<uint8_t>& data() const { return data_; }

    // Parses a WAV file; null with `error` set when it is not one this engine plays.
    static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string& error);

private:
    AudioClip() = default;
    int channels_ = 0;
    int frequency_ = 0;
    int bits_ = 0;
    int frames_ = 0;
    std::vector<uint8_t> data_;
};

// Registers the ".wav" loader (a broken file logs its path and loads as null).
void RegisterAudioLoaders(AssetDatabase& db);

} // namespace engine
