// pellara-spritegen SHEET.json OUT_DIR: paints every sprite of the sheet as OUT_DIR/<file>.png. Exits 1 with the
// sheet's path and the entry at fault on a bad sheet, or the file that could not be written.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <stb/stb_image_write.h>

#include "tools/spritegen/spritegen.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pellara-spritegen SHEET.json OUT_DIR\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Pellara::Spritegen::SpriteSheetEntry> sprites;
    std::string error;
    if (!Pellara::Spritegen::ParseSheet(text.str(), sprites, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    for (const auto& s : sprites) {
        const std::filesystem::path out = std::filesystem::path(argv[2]) / (s.file + ".png");
        std::filesystem::create_directories(out.parent_path());
        const auto pixels = Pellara::Spritegen::Paint(s);
        if (!stbi_write_png(out.string().c_str(), s.width, s.height, 4, pixels.data(), s.width * 4)) {
            std::cerr << out.string() << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
