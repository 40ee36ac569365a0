#include "Clock.h"

#include <atomic>
#include <chrono>

namespace {
const SystemClock systemClock;
// A test may put its clock in place while the share folder is read on a thread of its own.
std::atomic<const Clock*> inUse{nullptr};
} // namespace

const Clock& Clock::current() {
    const Clock* clock = inUse.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

void Clock::use(const Clock* clock) {
    inUse.store(clock, std::memory_order_release);
}

qint64 SystemClock::epochNs() const {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 SystemClock::steadyMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
