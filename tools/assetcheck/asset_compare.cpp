/*
 * Walks the generated tree and judges each regular file against its counterpart in the committed
 * tree, then lists the committed folders that the walk touched to find leftovers. Mismatch does
 * the judging on raw bytes and falls back to decoded pixels for PNG files. Update acts on the list
 * that Compare returns, so checking and updating share one notion of a difference. Paths in that
 * list are relative, which lets the same string be joined to either root.
 */
#include "tools/assetcheck/asset_compare.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include <stb/stb_image.h>

namespace Pellara::Assetcheck {

namespace {

namespace fs = std::filesystem;

bool ReadBytes(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

bool Decode(const std::string& bytes, Image& out) {
    int channels = 0;
    // The final 4 asks stb_image for RGBA whatever channels the file stores, so the buffer length
    // depends on the size alone: 2x3 pixels give 24 bytes.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &out.width, &out.height,
                                                  &channels, 4);
    if (!pixels) return false;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // The buffer belongs to stb_image and goes back through its own free function once the pixels
    // are copied.
    stbi_image_free(pixels);
    return true;
}

// Empty when the committed file holds the same content as the generated one; otherwise what is wrong with it.
std::string Mismatch(const fs::path& generated, const fs::path& committed) {
    std::error_code ec;
    // The error_code overload turns a missing path into false instead of an exception.
    if (!fs::is_regular_file(committed, ec)) return "is not committed";
    std::string made, kept;
    if (!ReadBytes(generated, made)) return "cannot be read in the generated folder";
    if (!ReadBytes(committed, kept)) return "cannot be read";
    if (made == kept) return "";
    if (generated.extension() != ".png") return "differs from the generated file";
    Image a, b;
    if (!Decode(made, a)) return "cannot be decoded in the generated folder";
    if (!Decode(kept, b)) return "cannot be decoded";
    // Sizes are compared before pixels because 2x8 and 4x4 images both fill 64 bytes.
    if (a.width != b.width || a.height != b.height)
        return "is " + std::to_string(b.width) + "x" + std::to_string(b.height) + ", the generated image " +
               std::to_string(a.width) + "x" + std::to_string(a.height);
    return a.rgba == b.rgba ? "" : "differs from the generated image in its pixels";
}

std::string Relative(const fs::path& path, const fs::path& root) {
    return path.lexically_relative(root).generic_string();
}

} // namespace

std::vector<Difference> Compare(const std::string& generated, const std::string& committed) {
    const fs::path made(generated), kept(committed);
    std::vector<Difference> out;
    std::set<std::string> written;
    // The folders the generator writes to, each with the extensions it writes there.
    std::map<fs::path, std::set<fs::path>> folders;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(made)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = Relative(e.path(), made);
        written.insert(rel);
        // Recorded for matching files too, since their folders can hold leftovers as well.
        folders[fs::path(rel).parent_path()].insert(e.path().extension());
        if (std::string why = Mismatch(e.path(), kept / rel); !why.empty()) out.push_back({rel, why, false});
    }
    for (const auto& [folder, extensions] : folders) {
        std::error_code ec;
        // Not recursive. With `ec`, a committed folder that does not exist yields no entries
        // instead of throwing. If only Effects/a.wav is generated, a committed Effects/b.wav is
        // stale, while Effects/notes.txt is left alone.
        for (const fs::directory_entry& e : fs::directory_iterator(kept / folder, ec)) {
            const std::string rel = Relative(e.path(), kept);
            if (e.is_regular_file() && extensions.contains(e.path().extension()) && !written.contains(rel))
                out.push_back({rel, "is committed but no longer generated", true});
        }
    }
    std::sort(out.begin(), out.end(), [](const Difference& a, const Difference& b) { return a.path < b.path; });
    return out;
}

bool Update(const std::string& generated, const std::string& committed, std::vector<Difference>& changed,
            std::string& error) {
    // The whole list is built before the first change, so the copies and removals below cannot
    // disturb the directory walks.
    changed = Compare(generated, committed);
    for (const Difference& d : changed) {
        const fs::path target = fs::path(committed) / d.path;
        const fs::path source = fs::path(generated) / d.path;
        std::error_code ec;
        if (d.stale) {
            // Removing a file that is already gone leaves `ec` clear, so it does not count as a
            // failure.
            fs::remove(target, ec);
        } else {
            fs::create_directories(target.parent_path(), ec);
            if (!ec) fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) {
            error = target.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

} // namespace Pellara::Assetcheck
