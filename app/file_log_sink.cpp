#include "app/file_log_sink.h"

#include <ctime>

namespace pellara_app {

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(engine::LogLevel level, std::string_view line) {
    if (!file_) return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // One record, one line: a newline in the text (a key of a data file, say) cannot forge another record.
    const std::string safe = engine::EscapeControlCharacters(line);
    std::fprintf(file_, "%s %s %s\n", stamp, engine::LogLevelName(level), safe.c_str());
    std::fflush(file_);
}

} // namespace pellara_app
