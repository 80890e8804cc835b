/*
 * Exercises the asset database against real files written to a temporary folder. A test writes its
 * files, loads them by path without extension, then inspects the returned asset, or checks for a
 * null result and the matching log entry. Text assets cover lookup, caching, folder walks and
 * unloading, while PNG and material files cover decoding and error reports. The fixture joins
 * folder, log, sink and database with fully decoded images; the size-only test builds the same
 * parts itself because it registers the loaders in another mode.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

using namespace engine;

struct AssetDatabaseTest : ::testing::Test {
    test_support::TempDir files;
    Log log;
    MemorySink sink;
    // Must stay declared after files and log: members are built in declaration order, and this
    // initializer uses both.
    AssetDatabase db{files.path().string(), log};
    AssetDatabaseTest() {
        log.AddSink(&sink);
        RegisterStandardLoaders(db);
    }
};

TEST_F(AssetDatabaseTest, LoadsByPathWithoutExtensionAndCaches) {
    files.Write("I18n/fr.json", R"({"Play": "Jouer"})");
    auto a = db.Load<TextAsset>("I18n/fr");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "fr");
    EXPECT_EQ(a->path(), "I18n/fr");
    EXPECT_NE(a->text.find("Jouer"), std::string::npos);
    EXPECT_EQ(db.Load<TextAsset>("I18n/fr"), a);
    EXPECT_EQ(db.Load<TextAsset>("I18n/de"), nullptr);
    EXPECT_TRUE(sink.Entries().empty()) << "a missing file is not an error";
}

TEST_F(AssetDatabaseTest, PathsOutsideTheAssetsFolderAreRefused) {
    files.Write("../outside.json", "{}");
    EXPECT_EQ(db.Load<TextAsset>("../outside"), nullptr);
    EXPECT_EQ(db.Load<TextAsset>("/etc/hostname"), nullptr);
    // The file lies beside the temporary folder rather than in it, so the test removes it itself.
    std::filesystem::remove(files.path() / "../outside.json");
}

TEST_F(AssetDatabaseTest, LoadAllWalksTheFolderInNameOrder) {
    files.Write("Sounds/Effects/b.txt", "b");
    files.Write("Sounds/Effects/a.txt", "a");
    files.Write("Sounds/Effects/Sub/c.txt", "c");
    files.Write("Sounds/Other/d.txt", "d");
    auto all = db.LoadAll<TextAsset>("Sounds/Effects");
    ASSERT_EQ(all.size(), 3u);
    // Sub/c comes first because 'S' has a lower character code than 'a'. The files are written b
    // before a, so creation order would not give this result.
    EXPECT_EQ(all[0]->name(), "c");
    std::vector<std::string> names;
    for (auto& t : all) names.push_back(t->path());
    EXPECT_EQ(names, (std::vector<std::string>{"Sounds/Effects/Sub/c", "Sounds/Effects/a", "Sounds/Effects/b"}));
}

TEST_F(AssetDatabaseTest, PngLoadsBottomRowFirstAsTextureAndSprite) {
    // 1 x 2 image: top pixel red, bottom pixel blue.
    const unsigned char px[] = {255, 0, 0, 255, 0, 0, 255, 255};
    const std::string file = (files.path() / "Sprites/flag.png").string();
    std::filesystem::create_directories(files.path() / "Sprites");
    // The last argument is the row stride in bytes: 1 pixel of 4 channels.
    ASSERT_TRUE(stbi_write_png(file.c_str(), 1, 2, 4, px, 4));
    auto tex = db.Load<Texture>("Sprites/flag");
    ASSERT_TRUE(tex);
    // PNG rows run from the top, but y = 0 is the bottom row of a Texture, so the blue pixel
    // written last is read first.
    EXPECT_EQ(tex->GetPixel(0, 0), (Color{0, 0, 1, 1}));
    EXPECT_EQ(tex->GetPixel(0, 1), (Color{1, 0, 0, 1}));
    auto sprite = db.Load<Sprite>("Sprites/flag");
    ASSERT_TRUE(sprite);
    // Compares pointers: the sprite shares the cached texture instead of decoding its own.
    EXPECT_EQ(sprite->texture, tex);
    EXPECT_EQ(sprite->rect, Vec4(0, 0, 1, 2));
}

TEST(AssetDatabaseImages, SizeOnlyGivesTheSizeWithoutPixels) {
    test_support::TempDir files;
    Log log;
    MemorySink sink;
    log.AddSink(&sink);
    AssetDatabase db{files.path().string(), log};
    RegisterStandardLoaders(db, ImageDecoding::SizeOnly);
    const unsigned char px[3 * 2 * 4] = {255};
    std::filesystem::create_directories(files.path() / "Sprites");
    ASSERT_TRUE(stbi_write_png((files.path() / "Sprites/wide.png").string().c_str(), 3, 2, 4, px, 12));
    auto sprite = db.Load<Sprite>("Sprites/wide");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect, Vec4(0, 0, 3, 2));
    EXPECT_EQ(sprite->texture->width, 3);
    EXPECT_FALSE(sprite->texture->readable);
    EXPECT_TRUE(sprite->texture->pixels.empty());
    EXPECT_EQ(sprite->texture->GetPixel(1, 1), (Color{0, 0, 0, 0}));
    sprite->texture->SetPixel(1, 1, Color{1, 1, 1, 1}); // nothing to write into, and no fault
    files.Write("Sprites/Bad.png", "not a png");
    EXPECT_EQ(db.Load<Texture>("Sprites/Bad"), nullptr);
    EXPECT_TRUE(sink.Contains("Bad.png", LogLevel::Error));
}

TEST_F(AssetDatabaseTest, BrokenMaterialAndPngAreErrorsNamingTheFile) {
    files.Write("Materials/Bad.mat", R"({"colour": "#fff"})");
    files.Write("Sprites/Bad.png", "not a png");
    EXPECT_EQ(db.Load<Material>("Materials/Bad"), nullptr);
    // The message joins the file name with a JSON pointer to the unknown key.
    EXPECT_TRUE(sink.Contains("Bad.mat: /colour", LogLevel::Error));
    EXPECT_EQ(db.Load<Texture>("Sprites/Bad"), nullptr);
    EXPECT_TRUE(sink.Contains("Bad.png", LogLevel::Error));
}

TEST_F(AssetDatabaseTest, UnloadUnusedDropsOnlyUnreferencedEntries) {
    files.Write("a.txt", "1");
    files.Write("b.txt", "2");
    auto held = db.Load<TextAsset>("a");
    // The result is discarded, which leaves b without an outside owner, while held still owns a.
    db.Load<TextAsset>("b");
    files.Write("a.txt", "changed");
    files.Write("b.txt", "changed");
    db.UnloadUnused();
    // Both files have changed on disk. The old text shows that a came from the cache, and the new
    // text of b shows that its entry was dropped and read again.
    EXPECT_EQ(db.Load<TextAsset>("a")->text, "1");
    EXPECT_EQ(db.Load<TextAsset>("b")->text, "changed");
}
