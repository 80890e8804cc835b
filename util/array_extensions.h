#pragma once
// Helpers on std::vector: shuffles, removal by index and filtering of switched-off components.
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

namespace Pellara {

struct PlArrayExtensions {
    // A generator seeded from the clock, fresh for each shuffle.
    static std::mt19937 ClockSeededGenerator();

    // Shuffles in place (Fisher-Yates from the last element down) and returns the same vector.
    template <class T> static std::vector<T>& RandomSelf(std::vector<T>& that, std::mt19937& generator) {
        size_t n = that.size();
        while (n > 1) {
            const size_t k = std::uniform_int_distribution<size_t>(0, n - 1)(generator);
            --n;
            std::swap(that[n], that[k]);
        }
        return that;
    }
    template <class T> static std::vector<T>& RandomSelf(std::vector<T>& that) {
        std::mt19937 generator = ClockSeededGenerator();
        return RandomSelf(that, generator);
    }

    // A shuffled copy; `that` is untouched.
    template <class T> static std::vector<T> Random(const std::vector<T>& that, std::mt19937& generator) {
        std::vector<T> copy = that;
        RandomSelf(copy, generator);
        return copy;
    }
    template <class T> static std::vector<T> Random(const std::vector<T>& that) {
        std::vector<T> copy = that;
        RandomSelf(copy);
        return copy;
    }

    // A copy without the element at `index`, the others in order. An index past the end removes nothing.
    template <class T> static std::vector<T> RemoveAt(const std::vector<T>& that, size_t index) {
        if (index >= that.size()) return that;
        std::vector<T> out;
        out.reserve(that.size() - 1);
        out.insert(out.end(), that.begin(), that.begin() + static_cast<std::ptrdiff_t>(index));
        out.insert(out.end(), that.begin() + static_cast<std::ptrdiff_t>(index) + 1, that.end());
        return out;
    }

    // The components (raw pointers or engine::Ref) whose enabled flag is on, in order; null or destroyed
    // entries are left out.
    template <class P> static std::vector<P> RemoveDisable(const std::vector<P>& that) {
        std::vector<P> out;
        for (const P& item : that)
            if (item && item->enabled()) out.push_back(item);
        return out;
    }
};

} // namespace Pellara
