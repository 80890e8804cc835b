// The plain driver of a fuzz target (GCC builds): replays every seed given, then mutates them for a number of
// runs or seconds. Usage, as libFuzzer's:  <target> [-runs=N] [-max_total_time=S] [-seed=K] SEED_FILE_OR_DIR...
// A crash or a sanitizer report ends the process, which is the failure; the exit status is 0 otherwise.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_target.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Pieces that reach the faults data files have shown: numbers past a double, deep nesting, control characters,
// wrong types where objects or numbers are expected.
const char* const kTokens[] = {"1e999", "-1e999", "1e38", "3.5e38", "-2147483649", "18446744073709551616", "2.5",
                               "[[[[[[[[[[[[[[[[", "{\"a\":{\"a\":{\"a\":", "]", "}", "null", "true", "\"\\n\"",
                               "\"\\u0000\"", "\n", "\"", ",", ":", "0", "-1", "[]", "{}", "\"x\""};

std::string Mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937_64& rng) {
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        const size_t at = pick(s.size() + 1);
        switch (rng() % 6) {
        case 0:
            if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << (rng() % 8));
            break;
        case 1:
            if (!s.empty()) s.erase(at < s.size() ? at : s.size() - 1, 1 + pick(16));
            break;
        case 2: s.insert(at, 1, static_cast<char>(rng() % 256)); break;
        case 3: s.insert(at, kTokens[pick(std::size(kTokens))]); break;
        case 4: {
            // A number in the text becomes another one.
            const size_t digit = s.find_first_of("0123456789", at);
            if (digit != std::string::npos) s.replace(digit, 1, kTokens[pick(7)]);
            break;
        }
        default: {
            const std::string& other = seeds[pick(seeds.size())];
            const size_t from = pick(other.size() + 1);
            s.insert(at, other.substr(from, pick(256)));
            break;
        }
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    long long runs = 0;
    double seconds = 0;
    unsigned long long seed = 1;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) runs = std::stoll(arg.substr(6));
        else if (arg.rfind("-max_total_time=", 0) == 0) seconds = std::stod(arg.substr(16));
        else if (arg.rfind("-seed=", 0) == 0) seed = std::stoull(arg.substr(6));
        else if (arg.rfind("-", 0) == 0) continue; // other libFuzzer options mean nothing here
        else if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(arg))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) seeds.push_back(ReadFile(f));
        } else {
            seeds.push_back(ReadFile(arg));
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    for (const std::string& s : seeds) Run(s);
    std::mt19937_64 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long done = 0;
    // Mutations until the runs or the seconds given are spent (the first to end); none when neither is given.
    while ((runs > 0 || seconds > 0) && (runs == 0 || done < runs) &&
           (seconds == 0 || std::chrono::steady_clock::now() < end)) {
        Run(Mutate(seeds[static_cast<size_t>(rng() % seeds.size())], seeds, rng));
        ++done;
    }
    std::printf("fuzz: %zu seeds and %lld mutations ran clean\n", seeds.size(), done);
    return 0;
}
