#pragma once

#include <QByteArray>

// Answers that say only how a request went: a status with a short page naming it (400, 405 with
// its Allow header, 431, 501...), and the answer to OPTIONS.
QByteArray StatusAnswer(int status, const QByteArray& allow = {});
// 204 with the Allow header: the methods taken at the path asked about.
QByteArray OptionsAnswer(const QByteArray& allow);
