/*
 * Filters log lines by level and passes the rest to the attached sinks in the order they were
 * added. Log stores plain pointers and does not own the sinks. StderrSink escapes each line before
 * printing, while MemorySink keeps an unescaped copy that can be searched.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enum.
    return "info";
}

bool ParseLogLevel(std::string_view text, LogLevel& out) {
    std::string lower(text);
    // The parameter is unsigned because tolower is undefined for negative values, which a plain
    // char above 0x7f can have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Comparing with LogLevelName keeps the accepted words the same as the printed ones.
    for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        if (lower == LogLevelName(level)) {
            out = level;
            return true;
        }
    }
    return false;
}

std::string EscapeControlCharacters(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        // Doubling the backslash keeps a literal "\n" in the text distinct from an escaped
        // newline.
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20 || u == 0x7f) {
            // Writes the high half of the byte, then the low half: 0x1b becomes \x1b.
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            // Bytes from 0x80 up also pass unchanged, which keeps UTF-8 text intact.
            out += c;
        }
    }
    return out;
}

void StderrSink::Write(LogLevel level, std::string_view line) {
    // Indexed by the numeric level, so the order must match LogLevel.
    static const char* tags[] = {"[I] ", "[W] ", "[E] "};
    // A zero byte becomes \x00 here; left raw, it would end the %s output early.
    const std::string safe = EscapeControlCharacters(line);
    std::fprintf(stderr, "%s%s\n", tags[static_cast<int>(level)], safe.c_str());
}

void MemorySink::Write(LogLevel level, std::string_view line) { entries_.push_back({level, std::string(line)}); }

bool MemorySink::Contains(std::string_view text, LogLevel level) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.level == level && e.line.find(text) != std::string::npos; });
}

bool MemorySink::Contains(std::string_view text) const { return Count(text) > 0; }

size_t MemorySink::Count(std::string_view text) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& e) { return e.line.find(text) != std::string::npos; }));
}

void Log::Write(LogLevel level, std::string_view line) {
    // Relies on the enum's rising order: a Warning threshold drops Info.
    if (level < threshold_) return;
    for (LogSink* sink : sinks_) sink->Write(level, line);
}

void Log::AddSink(LogSink* sink) {
    // Adding a sink twice has no effect, so it gets each line once.
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) { sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end()); }

} // namespace engine
