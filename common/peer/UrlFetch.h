#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// Fetches an http URL into a local file without waiting: start() returns at once and
// finished() tells whether the whole resource was stored (a 2xx answer, nothing cut short, at
// most maxBytes when that is not negative). The file is replaced only then; it is left untouched
// otherwise. One fetch at a time; finished() always comes from the event loop, never from
// within start().
//
//   UrlFetch fetch;
//   connect(&fetch, &UrlFetch::finished, this, [](bool stored) { ... });
//   fetch.start(QStringLiteral("http://dir.lan/list.htm"), path, 30000, 32 * 1024 * 1024);
class UrlFetch : public QObject {
    Q_OBJECT
public:
    explicit UrlFetch(QObject* parent = nullptr);
    ~UrlFetch() override;

    // Starts a fetch; one still running is dropped without a signal.
    void start(const QString& url, const QString& path, int timeoutMs, qint64 maxBytes = -1);
    // Ends the fetch in progress as failed: finished(false) at once.
    void abort();
    bool running() const { return reply_ != nullptr || failSoon_.isActive(); }

signals:
    void finished(bool stored);

private:
    void drop();
    // False once the resource is larger than allowed.
    bool store(const QByteArray& chunk);
    void onFinished();

    std::unique_ptr<QNetworkAccessManager> manager_;
    QNetworkReply* reply_ = nullptr;
    std::unique_ptr<QSaveFile> out_;
    QTimer timeout_;
    QTimer failSoon_; // a fetch that could not start fails from the event loop
    qint64 maxBytes_ = -1;
    qint64 stored_ = 0;
    bool tooLarge_ = false;
    bool writeFailed_ = false;
};
