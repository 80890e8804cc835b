/*
 * Checks the comparison of a generated asset folder with its committed copy, and the update that
 * brings the copy back in step. Before a test runs, the fixture writes both folders under one temp
 * directory; the test then changes a side and looks at the reported differences, or at the files
 * after an update. Sounds are compared by bytes and images by decoded pixels, so the PNG helper
 * can vary the encoding and the pixels separately. The last case runs the command-line tool on the
 * same folders.
 */
#include "tools/assetcheck/asset_compare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Pellara::Assetcheck::Compare;
using Pellara::Assetcheck::Difference;

// The stream is a temporary, closed at the end of the statement, so the file is complete for the
// next read. An existing file is truncated, which lets a test overwrite what SetUp wrote.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 4x2 RGBA gradient; another row filter gives other bytes for the same pixels.
void WritePng(const fs::path& path, unsigned char red, int filter = 0, int width = 4) {
    // Two rows of four bytes per pixel, 32 bytes for width 4; the cast below wraps values past
    // 255, which width 5 reaches.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    pixels[0] = red;
    fs::create_directories(path.parent_path());
    // stb_image_write takes the row filter from this global, not from an argument: 0 to 4 force
    // one PNG filter, a negative value lets it choose for itself.
    const int kept = stbi_write_force_png_filter;
    stbi_write_force_png_filter = filter;
    ASSERT_TRUE(stbi_write_png(path.string().c_str(), width, 2, 4, pixels.data(), width * 4));
    stbi_write_force_png_filter = kept;
}

// Joins path and message so that one vector comparison checks wording and order together.
std::vector<std::string> Paths(const std::vector<Difference>& ds) {
    std::vector<std::string> out;
    for (const Difference& d : ds) out.push_back(d.path + ": " + d.what);
    return out;
}

class AssetCompare : public ::testing::Test {
protected:
    void SetUp() override {
        // The generated folder and its committed copy, in step; the .mat and the flag are committed by hand.
        for (const fs::path& dir : {made(), kept()}) {
            Write(dir / "Effects/Jump.wav", "RIFF jump");
            WritePng(dir / "UI/Button.png", 10);
        }
        // These two files exist only on the committed side, yet Compare must not call them stale,
        // unlike the Old.wav that other tests add.
        Write(kept() / "UI/Glass.mat", "{}");
        WritePng(kept() / "I18n/EN.png", 1);
    }
    fs::path made() const { return root_ / "generated"; }
    fs::path kept() const { return root_ / "assets"; }

    test_support::TempDir root_{"pellara-assetcheck"};
};

TEST_F(AssetCompare, InStepWhenOnlyThePngEncodingDiffers) {
    EXPECT_TRUE(Compare(made(), kept()).empty());
    WritePng(kept() / "UI/Button.png", 10, 4);
    // Guards the check below: if the filter left the bytes alike, that check would prove nothing
    // about pixels.
    ASSERT_NE(Read(kept() / "UI/Button.png"), Read(made() / "UI/Button.png"));
    EXPECT_TRUE(Compare(made(), kept()).empty());
}

TEST_F(AssetCompare, NamesEveryFileOutOfStep) {
    // Same length as the generated text, so a comparison of file sizes would miss it.
    Write(kept() / "Effects/Jump.wav", "RIFF jumq");
    WritePng(kept() / "UI/Button.png", 11);
    WritePng(made() / "UI/Wide.png", 10, 0, 5);
    WritePng(kept() / "UI/Wide.png", 10, 0, 4);
    Write(made() / "Musics/Loop.wav", "RIFF loop");
    Write(kept() / "Effects/Old.wav", "RIFF old");
    Write(kept() / "UI/Broken.png", "not a png");
    // The generated side gets a valid image, so the decoding failure comes from the committed
    // copy.
    Write(made() / "UI/Broken.png", Read(made() / "UI/Button.png"));
    // The expected list is sorted by path, whichever folder holds the file and whatever the order
    // of the edits above.
    EXPECT_EQ(Paths(Compare(made(), kept())),
              (std::vector<std::string>{"Effects/Jump.wav: differs from the generated file",
                                        "Effects/Old.wav: is committed but no longer generated",
                                        "Musics/Loop.wav: is not committed",
                                        "UI/Broken.png: cannot be decoded",
                                        "UI/Button.png: differs from the generated image in its pixels",
                                        "UI/Wide.png: is 4x2, the generated image 5x2"}));
}

TEST_F(AssetCompare, UpdateCopiesWhatDiffersAndRemovesWhatIsStale) {
    Write(kept() / "Effects/Jump.wav", "RIFF old jump");
    Write(kept() / "Effects/Old.wav", "RIFF old");
    Write(made() / "Musics/Loop.wav", "RIFF loop");
    WritePng(kept() / "UI/Button.png", 10, 4);
    const std::string reencoded = Read(kept() / "UI/Button.png");
    std::vector<Difference> changed;
    std::string error;
    ASSERT_TRUE(Pellara::Assetcheck::Update(made(), kept(), changed, error)) << error;
    // Jump.wav is replaced, Loop.wav added and Old.wav removed; the re-encoded Button.png does not
    // count.
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_TRUE(Compare(made(), kept()).empty());
    EXPECT_EQ(Read(kept() / "Effects/Jump.wav"), "RIFF jump");
    EXPECT_EQ(Read(kept() / "Musics/Loop.wav"), "RIFF loop");
    EXPECT_FALSE(fs::exists(kept() / "Effects/Old.wav"));
    // Same pixels: the committed image is left as it is, and so are the files no generator writes.
    EXPECT_EQ(Read(kept() / "UI/Button.png"), reencoded);
    EXPECT_TRUE(fs::exists(kept() / "UI/Glass.mat"));
    EXPECT_TRUE(fs::exists(kept() / "I18n/EN.png"));
}

TEST_F(AssetCompare, ToolNamesTheCommittedFileAndExitsWithOne) {
    Write(kept() / "Effects/Jump.wav", "RIFF jumq");
    const auto [status, output] = test_support::RunCommand(std::string(PELLARA_ASSETCHECK_EXE) + " " +
                                                          made().string() + " " + kept().string());
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(kept().generic_string() + "/Effects/Jump.wav: differs from the generated file"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("pellara_update_assets"), std::string::npos) << output;
}

} // namespace
