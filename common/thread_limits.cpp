#include "common/thread_limits.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace Korvane {

namespace {

constexpr unsigned noLimit = ~0u;

// Half the room between what is used and the limit, in workers that take perWorker each: the
// rest is left for the data and for other programs.
unsigned workersInHalf(unsigned long long limit, unsigned long long used,
                       unsigned long long perWorker) noexcept
{
    const unsigned long long room = limit > used ? (limit - used) / 2 : 0;
    return static_cast<unsigned>(std::min<unsigned long long>(room / perWorker, 1u << 20));
}

// The first number in a file, if it holds one.
std::optional<unsigned long long> numberIn(const std::string& path) noexcept
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return std::nullopt;
    unsigned long long value = 0;
    const bool read = std::fscanf(file, "%llu", &value) == 1;
    std::fclose(file);
    return read ? std::optional(value) : std::nullopt;
}

// What a worker takes of the address space: its stack, and the memory arena that the C
// library reserves for a thread that allocates.
unsigned workersTheAddressSpaceAllows() noexcept
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return noLimit;
    const auto pages = numberIn("/proc/self/statm");
    const unsigned long long used =
        pages.value_or(0) * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    return workersInHalf(limit.rlim_cur, used, (4ull + 64ull) << 20);
}

// The threads of every process of this user, which the limit on processes counts.
unsigned long long threadsOfThisUser() noexcept
{
    const std::string uid = std::to_string(::getuid());
    unsigned long long threads = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::FILE* status = std::fopen(("/proc/" + std::string(entry->d_name) + "/status").c_str(), "r");
        if (!status)
            continue;
        char line[256];
        bool mine = false;
        while (std::fgets(line, sizeof line, status)) {
            unsigned long long count = 0;
            char real[32];
            if (std::sscanf(line, "Uid: %31s", real) == 1)
                mine = uid == real;
            else if (mine && std::sscanf(line, "Threads: %llu", &count) == 1)
                threads += count;
        }
        std::fclose(status);
    }
    ::closedir(proc);
    return threads;
}

unsigned workersTheProcessLimitAllows() noexcept
{
    rlimit limit{};
    if (::geteuid() == 0 || ::getrlimit(RLIMIT_NPROC, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY)
        return noLimit;
    // Every task of the system is an upper bound of this user's: the fourth field of
    // /proc/loadavg, "running/total". Only when that leaves too little room are the user's
    // own counted.
    unsigned long long total = 0;
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        double average = 0.0;
        unsigned long long running = 0;
        if (std::fscanf(load, "%lf %lf %lf %llu/%llu", &average, &average, &average, &running,
                        &total) != 5)
            total = 0;
        std::fclose(load);
    }
    const unsigned enough = workersInHalf(limit.rlim_cur, total, 1);
    if (total > 0 && enough >= cpusAvailable())
        return enough;
    return workersInHalf(limit.rlim_cur, threadsOfThisUser(), 1);
}

// A control group's limit on tasks, and that of each group above it: cgroup v2 ("0::/path")
// or the pids controller of v1 ("N:pids:/path").
unsigned workersTheControlGroupsAllow() noexcept
{
    std::FILE* groups = std::fopen("/proc/self/cgroup", "r");
    if (!groups)
        return noLimit;
    std::string folder;
    char line[4096];
    while (std::fgets(line, sizeof line, groups)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.starts_with("0::"))
            folder = "/sys/fs/cgroup" + text.substr(3);
        else if (const auto at = text.find(":pids:"); at != std::string::npos)
            folder = "/sys/fs/cgroup/pids" + text.substr(at + 6);
        if (!folder.empty() && text.find(":pids:") != std::string::npos)
            break; // v1's controller rules where both are mounted
    }
    std::fclose(groups);
    unsigned workers = noLimit;
    for (; !folder.empty(); folder.resize(folder.rfind('/'))) {
        const auto most = numberIn(folder + "/pids.max"); // "max" reads as no number
        const auto current = numberIn(folder + "/pids.current");
        if (most && current)
            workers = std::min(workers, workersInHalf(*most, *current, 1));
        if (folder.rfind('/') == 0 || folder == "/sys/fs/cgroup" || folder == "/sys/fs/cgroup/pids")
            break;
    }
    return workers;
}

} // namespace

unsigned cpusAvailable() noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
}

unsigned workersTheLimitsAllow() noexcept
{
    return std::min({workersTheAddressSpaceAllows(), workersTheProcessLimitAllows(),
                     workersTheControlGroupsAllow()});
}


} // namespace Korvane
