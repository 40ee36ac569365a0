#pragma once

#include <QtGlobal>

// The time that decides what is due or settled, as a port: the system's clock, or one a test
// puts in place and moves by hand, so that nothing has to wait for time to pass. Timers still
// run on real time.
//
//   const qint64 now = Clock::current().epochMs();
class Clock {
public:
    virtual ~Clock() = default;

    // Now, in nanoseconds since the epoch: the scale file times are given in.
    virtual qint64 epochNs() const = 0;
    qint64 epochMs() const { return epochNs() / 1000000; }
    // Milliseconds from a fixed start that only go forward, for intervals.
    virtual qint64 steadyMs() const = 0;

    // The clock in use: the system's unless another was put in place.
    static const Clock& current();
    // Puts a clock in place; nullptr gives the system's back. The clock must outlive its use.
    static void use(const Clock* clock);
};

class SystemClock final : public Clock {
public:
    qint64 epochNs() const override;
    qint64 steadyMs() const override;
};
