#include "batch/process_time.h"

#include <fstream>
#include <sstream>
#include <string>

namespace Korvane::batch {

long long processorTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // After the name, which may hold anything but ends with the last ')': the state and ten
    // more fields, then utime and stime.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 0; i < 11 && fields >> field; ++i) {
    }
    long long user = 0;
    long long system = 0;
    if (!(fields >> user >> system))
        return -1;
    return user + system;
}

} // namespace Korvane::batch
