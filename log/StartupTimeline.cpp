#include "log/StartupTimeline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <unistd.h>

namespace {

double Milliseconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// When the process started on the monotonic clock, in milliseconds: the start time of
/// /proc/self/stat (clock ticks since boot) taken on CLOCK_BOOTTIME's scale and moved onto
/// CLOCK_MONOTONIC's. Falls back to the first call when /proc cannot be read.
double ProcessStartMs() {
    timespec monotonic{};
    timespec boot{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (stat == nullptr)
        return Milliseconds(monotonic);
    char text[1024] = {};
    const std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[length] = '\0';
    // The command name may hold spaces: fields are counted after its closing parenthesis.
    const char* field = std::strrchr(text, ')');
    unsigned long long startTicks = 0;
    for (int number = 2; field != nullptr && number < 22; ++number)
        field = std::strchr(field + 1, ' ');
    if (field == nullptr || std::sscanf(field + 1, "%llu", &startTicks) != 1)
        return Milliseconds(monotonic);
    const double startBootMs =
        static_cast<double>(startTicks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return Milliseconds(monotonic) - (Milliseconds(boot) - startBootMs);
}

struct Timeline {
    bool on = false;
    double startMs = 0;

    Timeline() {
        const char* value = std::getenv("OLMADRA_STARTUP_LOG");
        on = value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
        if (on)
            startMs = ProcessStartMs();
    }
};

const Timeline& TheTimeline() {
    static const Timeline timeline;
    return timeline;
}

/// The resident set now and at its peak so far, in MiB, from /proc/self/status (0 when unknown).
void ResidentMiB(double* now, double* peak) {
    *now = 0;
    *peak = 0;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        unsigned long kib = 0;
        if (std::sscanf(line, "VmRSS: %lu kB", &kib) == 1)
            *now = static_cast<double>(kib) / 1024.0;
        else if (std::sscanf(line, "VmHWM: %lu kB", &kib) == 1)
            *peak = static_cast<double>(kib) / 1024.0;
    }
    std::fclose(status);
}

} // namespace

bool StartupTimelineOn() {
    return TheTimeline().on;
}

void StartupMark(const char* what) {
    const Timeline& timeline = TheTimeline();
    if (!timeline.on)
        return;
    timespec now{};
    timespec cpu{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    double rss = 0;
    double peak = 0;
    ResidentMiB(&rss, &peak);
    char thread[16] = "?";
    pthread_getname_np(pthread_self(), thread, sizeof thread);
    std::fprintf(stderr, "startup %8.1f ms cpu %8.1f ms rss %6.1f MiB peak %6.1f MiB [%s] %s\n",
                 Milliseconds(now) - timeline.startMs, Milliseconds(cpu), rss, peak, thread, what);
}
