#pragma once
// The SDK call log: every call the desktop SDK back ends receive, and every answer they send back, as one JSON
// object per line, so a tester can read what the real SDKs would have been told:
//   {"sdk": "attribution", "call": "sendEvent", "params": {"name": "3_level_reached"}, "time": 1700000000.123}
// "time" is Unix time in seconds (millisecond precision). Lines are appended and flushed one by one, so a killed
// process loses nothing already written. Secrets never appear in it: callers pass keys through SecretDigest.
#include <cstdio>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

class Log;

// The file name of the log inside the data folder.
inline constexpr const char* kSdkCallLogFileName = "sdk-calls.jsonl";

class SdkCallLog {
public:
    // Appends to `path`, creating it and its folder when needed. A file that cannot be opened logs one error to
    // `log` (may be null) naming it; the log then writes nothing. An empty path writes nothing and reports nothing.
    SdkCallLog(std::string path, Log* log);
    ~SdkCallLog();
    SdkCallLog(const SdkCallLog&) = delete;
    SdkCallLog& operator=(const SdkCallLog&) = delete;

    // One line; `params` should be a JSON object (null writes {}).
    void Write(std::string_view sdk, std::string_view call, const nlohmann::json& params);

    bool IsOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    Log* log_;
    std::FILE* file_ = nullptr;
    bool writeErrorReported_ = false;
};

// What the log shows of a key, token or identifier: "unset" when empty, else "set:" and the first 8 hex
// characters of its SHA-256 (enough to tell two keys apart, far too little to recover one).
std::string SecretDigest(std::string_view secret);

} // namespace engine
