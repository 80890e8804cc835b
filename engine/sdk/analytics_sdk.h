#pragma once
// Port of the analytics SDK: the dependency check, the collection switch and named events with text and number
// parameters. Main thread only; the check is answered on the main thread from the back end's per-frame poll.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// Outcome of the dependency check; only Available lets the SDK run.
enum class AnalyticsDependencyStatus { Available = 0, Missing = 1, UpdateRequired = 2, Disabled = 3, Error = 4 };

// "Available", "Missing", "UpdateRequired", "Disabled", "Error".
const char* AnalyticsDependencyStatusName(AnalyticsDependencyStatus status);
// Reads one of the names above (exact case); false when `name` is none of them.
bool ParseAnalyticsDependencyStatus(std::string_view name, AnalyticsDependencyStatus& out);

// A named event parameter: a text or a double.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double> value;
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    // Checks (and where it can, fixes) what the SDK needs to run; `done` runs once with the outcome, from a
    // later poll.
    virtual void CheckAndFixDependencies(std::function<void(AnalyticsDependencyStatus status)> done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(std::string_view name) = 0;
    // Parameters keep their order.
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

} // namespace engine
