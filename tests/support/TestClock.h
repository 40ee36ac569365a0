#pragma once

#include "Clock.h"

// A clock the test moves by hand, in place for its lifetime. It starts at the system's time,
// so that times on disk and in stores compare as they would.
//
//   TestClock clock;
//   clock.advance(2500); // what waits for 2.5 s is due now
class TestClock final : public Clock {
public:
    TestClock() : epochNs_(SystemClock().epochNs()), steadyMs_(SystemClock().steadyMs()) {
        Clock::use(this);
    }
    ~TestClock() override { Clock::use(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    qint64 epochNs() const override { return epochNs_; }
    qint64 steadyMs() const override { return steadyMs_; }

    void advance(qint64 milliseconds) {
        epochNs_ += milliseconds * 1000000;
        steadyMs_ += milliseconds;
    }

private:
    qint64 epochNs_;
    qint64 steadyMs_;
};
