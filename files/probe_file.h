#pragma once

#include <string>

namespace Korvane {

// An empty file made only to ask a folder something (whether it takes two names for one,
// whether another folder shows it too), recorded for a signal handler while it exists and
// removed when this goes. made() is false when the folder took no such file; error() says
// why (EEXIST when the name was taken).
class ProbeFile {
public:
    ProbeFile(int folder, std::string name);
    ~ProbeFile();
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;

    bool made() const noexcept { return fd_ >= 0; }
    int error() const noexcept { return error_; }
    int descriptor() const noexcept { return fd_; }
    const std::string& name() const noexcept { return name_; }

private:
    int folder_;
    std::string name_;
    int fd_ = -1;
    int slot_ = -1;
    int error_ = 0;
};

// Eight random digits, to make a probe's name unused.
std::string probeDigits();

} // namespace Korvane
