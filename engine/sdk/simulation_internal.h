#pragma once
// Answers the simulated SDKs owe, each due at a time of the real clock; shared by the simulations' sources.
#include <functional>
#include <utility>
#include <vector>

namespace engine::sdk_internal {

class DueAnswers {
public:
    void Add(double due, std::function<void()> answer) { pending_.push_back({due, std::move(answer)}); }
    // Runs, in the order they were added, the answers due at `now`. Answers may add answers: those wait for a
    // later call, so nothing is answered inside the call that asked.
    void RunDue(double now) {
        std::vector<Entry> due;
        for (size_t i = 0; i < pending_.size();) {
            if (pending_[i].due <= now) {
                due.push_back(std::move(pending_[i]));
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        for (Entry& e : due) e.answer();
    }
    bool Empty() const { return pending_.empty(); }

private:
    struct Entry {
        double due;
        std::function<void()> answer;
    };
    std::vector<Entry> pending_;
};

} // namespace engine::sdk_internal
