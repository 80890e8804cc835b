/*
 * Appends each SDK call to a file as one line of JSON and flushes it at once. The constructor
 * opens the file for the object's lifetime; if that fails, the null handle turns Write into a
 * no-op.
 */
#include "engine/sdk/sdk_call_log.h"

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/sha256.h"

namespace engine {

SdkCallLog::SdkCallLog(std::string path, Log* log) : path_(std::move(path)), log_(log) {
    if (path_.empty()) return;
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    // The error code is not looked at: a folder that could not be made shows up as the failed open
    // below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_ && log_) log_->Error("[SDK] cannot open the SDK call log '" + path_ + "'; SDK calls are not recorded");
}

SdkCallLog::~SdkCallLog() {
    if (file_) std::fclose(file_);
}

void SdkCallLog::Write(std::string_view sdk, std::string_view call, const nlohmann::json& params) {
    if (!file_) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double unixSeconds =
        static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) / 1000.0;
    // The JSON library turns a list of pairs that each start with a text into an object, not an
    // array.
    nlohmann::json line = {{"sdk", sdk},
                           {"call", call},
                           {"params", params.is_null() ? nlohmann::json::object() : params},
                           {"time", unixSeconds}};
    // Replacing invalid UTF-8 keeps a stray byte in an event name from throwing through the frame loop.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // dump(-1) escapes line breaks inside texts, so this one alone ends the record.
    text += '\n';
    const bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    // Reported once, or a full disk would log an error for every call.
    if (!ok && !writeErrorReported_ && log_) {
        writeErrorReported_ = true;
        log_->Error("[SDK] cannot write to the SDK call log '" + path_ + "'");
    }
}

std::string SecretDigest(std::string_view secret) {
    if (secret.empty()) return "unset";
    return "set:" + Sha256Hex(secret).substr(0, 8);
}

} // namespace engine
