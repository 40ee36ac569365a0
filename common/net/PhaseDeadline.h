#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

// The phase a connection is in and the moment that phase runs out. Times are milliseconds of
// the monotonic clock (MonotonicMs); they are passed in, so one coarse timer reads the clock
// once for every connection it checks.
//
//   PhaseDeadline<Phase> deadline(Phase::Done);
//   deadline.enter(Phase::Reading, MonotonicMs(), limits.requestMs);
//   ... on progress: deadline.extend(MonotonicMs(), limits.readerIdleMs);
//   ... on the timer: if (deadline.overdue(MonotonicMs())) close it
template <typename Phase> class PhaseDeadline {
public:
    // `ended` is the phase of no connection, which never runs out.
    explicit PhaseDeadline(Phase ended) : phase_(ended), ended_(ended) {}

    Phase phase() const { return phase_; }
    // Enters a phase whose deadline is `ms` from `now`.
    void enter(Phase phase, qint64 now, int ms) {
        phase_ = phase;
        deadline_ = now + ms;
    }
    // Progress within the phase: its deadline starts again.
    void extend(qint64 now, int ms) { deadline_ = now + ms; }
    void end() { phase_ = ended_; }
    bool overdue(qint64 now) const { return phase_ != ended_ && now >= deadline_; }
    // When the phase runs out.
    qint64 deadline() const { return deadline_; }

private:
    Phase phase_;
    Phase ended_;
    qint64 deadline_ = 0;
};

// Now on the monotonic clock, in milliseconds.
inline qint64 MonotonicMs() {
    return QDeadlineTimer::current().deadline();
}
