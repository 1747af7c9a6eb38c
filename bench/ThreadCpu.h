#pragma once
// The CPU time and wake-ups of this process's own threads, read from the kernel, for the
// benchmarks that say where a playing sequencer spends its time.
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <time.h>

namespace threadcpu
{

// The thread of this process whose name is `name` (0 when none).
inline int threadNamed(const std::string& name)
{
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return 0;
    int found = 0;
    while (const dirent* entry = readdir(dir)) {
        const int tid = std::atoi(entry->d_name);
        if (tid <= 0)
            continue;
        std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string comm;
        std::getline(in, comm);
        if (comm == name)
            found = tid;
    }
    closedir(dir);
    return found;
}

// CPU seconds of one thread of this process, by its id (the kernel's per-thread CPU clock).
inline double threadCpuSeconds(int tid)
{
    if (tid <= 0)
        return 0.0;
    // The kernel's clock id of a thread's CPU time: (~tid << 3) | per-thread (4) | scheduler (2).
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return 0.0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// How often the thread has gone to sleep of its own accord: each is a wake-up later.
inline long voluntarySwitches(int tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::atol(line.c_str() + std::strlen("voluntary_ctxt_switches:"));
    return 0;
}

} // namespace threadcpu
