#include "platform/gfx/PresentPacer.h"

#include <thread>

void PresentPacer::Wait() {
    const Clock::time_point now = Clock::now();
    // A display that throttles presentation itself already waited about one period; sleeping
    // again on top of it could miss its next refresh.
    if (period == Clock::duration::zero() || now - last >= period * 9 / 10) {
        last = now;
        return;
    }
    const Clock::time_point due = last + period;
    std::this_thread::sleep_until(due);
    last = due;
}
