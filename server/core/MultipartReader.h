#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Reads a multipart/form-data body as it arrives, in pieces of any size, and hands each part's
// bytes on without holding them: what it keeps between pieces is at most one boundary's length
// (and one part's headers). Parts that are not files (form fields) are reported with no name.
//
//   MultipartReader reader(boundary);
//   if (!reader.feed(piece, sink)) bad();       // for every piece of the body
//   if (!reader.finished()) bad();              // at the body's end
class MultipartReader {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // A part begins: the file name as the browser sent it (UTF-8 bytes, not yet checked),
        // nothing for a part that is not a file.
        virtual void partBegin(const std::optional<QByteArray>& fileName) = 0;
        virtual void partData(QByteArrayView bytes) = 0;
        virtual void partEnd() = 0;
    };

    explicit MultipartReader(const QByteArray& boundary);

    // False once the body is found malformed; nothing more is reported then.
    bool feed(QByteArrayView bytes, Sink& sink);
    // The closing boundary has been read.
    bool finished() const { return state_ == State::Done; }

    // Most bytes of one part's headers.
    static constexpr qsizetype HeadersLimit = 8192;

private:
    enum class State { Preamble, AfterDelimiter, Headers, Data, Done, Failed };
    bool step(Sink& sink);

    QByteArray delimiter_; // CR LF "--" boundary
    QByteArray buffer_;
    State state_ = State::Preamble;
};

// The filename parameter of a part's Content-Disposition header; nothing when it has none.
// Browsers write '"', CR and LF of a name as %22, %0D and %0A; those are read back.
std::optional<QByteArray> PartFileName(const QByteArray& headers);
