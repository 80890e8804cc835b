#pragma once
// Compares the files a generator wrote (in the build tree) with the committed ones (under assets/), and brings
// the committed ones up to date on purpose. PNG images are compared by their decoded pixels: the encoder's
// compression may change between library versions without changing a pixel, and such a change is no drift.
// Every other file is compared byte for byte.
#include <string>
#include <vector>

namespace Pellara::Assetcheck {

struct Difference {
    std::string path; // relative to both folders, with '/' separators
    std::string what; // "differs from the generated file", "is not committed", ...
    bool stale = false; // committed, but the generator no longer writes it
};

// Every generated file under `generated` whose committed copy under `committed` is missing or differs, and every
// committed file that the generator no longer writes: a file in a folder the generator writes to, with the
// extension of a file it writes there. Sorted by path.
std::vector<Difference> Compare(const std::string& generated, const std::string& committed);

// Copies every differing or missing file from `generated` to `committed` and removes the stale ones, leaving
// files that match untouched. Returns what was changed; false with `error` naming the file on a failure.
bool Update(const std::string& generated, const std::string& committed, std::vector<Difference>& changed,
            std::string& error);

} // namespace Pellara::Assetcheck
