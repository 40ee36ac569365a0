#pragma once

// Keeps the hit count in the settings ("HCCount") without writing the settings file for every
// hit: a count handed in is written by a timer within a second, together with every count that
// came after it, so a burst of hits costs one write and a crash loses at most a second of
// counts. Whatever is still waiting is written by flush() (shutdown, and before the stored
// count is read).
//
//   store.save(count);     // each counted hit
//   store.flush();         // written now if anything waits

#include <QObject>
#include <QTimer>

#include <optional>

class AppSettings;

class HitCountStore : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 1000;

    explicit HitCountStore(AppSettings& settings, QObject* parent = nullptr);
    ~HitCountStore() override;

    void save(qint64 count);
    void flush();
    bool waiting() const { return pending_.has_value(); }

signals:
    // A count was written to the settings.
    void written(qint64 count);

private:
    AppSettings& settings_;
    QTimer timer_;
    std::optional<qint64> pending_;
};
