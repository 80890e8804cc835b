#pragma once
// Appends log lines to a file in the data folder, with the time of day, one line per record (control
// characters escaped).
#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace pellara_app {

class FileLogSink final : public engine::LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(engine::LogLevel level, std::string_view line) override;

private:
    std::FILE* file_ = nullptr;
};

} // namespace pellara_app
