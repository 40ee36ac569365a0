#include "StatusAnswers.h"

#include "http/HttpAnswer.h"

QByteArray StatusAnswer(int status, const QByteArray& allow) {
    const QByteArray title = QByteArray::number(status) + ' ' + ReasonPhrase(status);
    const QByteArray body = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                            "<meta name=\"viewport\" content=\"width=device-width, "
                            "initial-scale=1\">\r\n<title>" +
                            title + "</title>\r\n</head>\r\n<body>\r\n<h1>" + title +
                            "</h1>\r\n</body>\r\n</html>\r\n";
    HttpAnswer answer(status);
    answer.contentType("text/html; charset=utf-8").contentLength(body.size());
    if (!allow.isEmpty())
        answer.header("Allow", allow);
    return answer.head() + body;
}

QByteArray OptionsAnswer(const QByteArray& allow) {
    return HttpAnswer(204).header("Allow", allow).head();
}
