#pragma once
// Logging: information, warning and error lines, sent to every attached sink. Each World owns one Log; tests
// attach a MemorySink and read what was written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);
// Parses "info", "warning" or "error" (case-insensitive); false when the text is none of them.
bool ParseLogLevel(std::string_view text, LogLevel& out);

// `line` with every control character written as an escape ("\n", "\r", "\t", "\\", others "\xHH"), so
// one record is one line of a log file whatever its text came from (a data file's keys, a server's answer).
std::string EscapeControlCharacters(std::string_view line);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Writes "[I] line" / "[W] line" / "[E] line" to standard error, control characters escaped.
class StderrSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;
};

// Keeps every line in memory; for tests.
class MemorySink final : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string line;
    };
    void Write(LogLevel level, std::string_view line) override;
    const std::vector<Entry>& Entries() const { return entries_; }
    // True when some line of `level` contains `text`.
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

class Log {
public:
    void Info(std::string_view line) { Write(LogLevel::Info, line); }
    void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    void Error(std::string_view line) { Write(LogLevel::Error, line); }
    void Write(LogLevel level, std::string_view line);

    // Lines below the threshold reach no sink (the program's --log-level).
    void SetThreshold(LogLevel level) { threshold_ = level; }
    LogLevel Threshold() const { return threshold_; }

    // The sink must outlive the log or be removed first.
    void AddSink(LogSink* sink);
    void RemoveSink(LogSink* sink);

private:
    LogLevel threshold_ = LogLevel::Info;
    std::vector<LogSink*> sinks_;
};

} // namespace engine
