// pellara-sfxgen PARAMS.json SOUNDS_DIR: renders every effect to SOUNDS_DIR/Effects/<name>.wav and every music
// loop to SOUNDS_DIR/Musics/<name>.wav. The whole file is checked and rendered before anything is written.
#include "tools/sfxgen/sfx_params.h"
#include "tools/sfxgen/synth.h"
#include "tools/sfxgen/wav.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One encoded sound waiting in memory with its destination, so that rendering and writing can be
// separate passes.
struct Output {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pellara-sfxgen PARAMS.json SOUNDS_DIR\n");
        return 2;
    }
    sfxgen::LoadResult loaded = sfxgen::LoadParams(argv[1]);
    if (!loaded.params) {
        std::fprintf(stderr, "pellara-sfxgen: %s\n", loaded.error.c_str());
        return 1;
    }
    // Only a reference: `loaded` owns the parameters and has to outlive both render loops.
    const sfxgen::Params& params = *loaded.params;
    const std::filesystem::path root(argv[2]);

    std::vector<Output> outputs;
    for (const sfxgen::Effect& e : params.effects) {
        // The renderer and the encoder must get the same rate, or the sound would play back at the
        // wrong speed and pitch.
        auto pcm = sfxgen::ToPcm16(sfxgen::RenderEffect(e, params.sampleRate));
        outputs.push_back({(root / "Effects" / (e.name + ".wav")).string(), sfxgen::EncodeWav(pcm, params.sampleRate)});
    }
    for (const sfxgen::Music& m : params.musics) {
        auto pcm = sfxgen::ToPcm16(sfxgen::RenderMusic(m, params.sampleRate));
        outputs.push_back({(root / "Musics" / (m.name + ".wav")).string(), sfxgen::EncodeWav(pcm, params.sampleRate)});
    }

    int written = 0;
    for (const Output& out : outputs) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(out.path).parent_path(), ec);
        std::string error;
        sfxgen::WriteOutcome outcome = sfxgen::WriteFileAtomic(out.path, out.bytes, error);
        // The first failure ends the run with exit code 1; files written in earlier rounds stay in
        // place.
        if (outcome == sfxgen::WriteOutcome::Failed) {
            std::fprintf(stderr, "pellara-sfxgen: %s\n", error.c_str());
            return 1;
        }
        // Only the Written outcome counts, so five sounds of which two were written print "5
        // sounds, 2 rewritten".
        if (outcome == sfxgen::WriteOutcome::Written) ++written;
    }
    std::printf("pellara-sfxgen: %zu sounds, %d rewritten\n", outputs.size(), written);
    return 0;
}
