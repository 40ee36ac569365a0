#pragma once

#include "DirectoryService.h"
#include "HttpReply.h"

#include <QString>

// The short pages the directory answers with besides list.htm: each says what happened.

// A page with a heading and one paragraph of plain text.
HttpReply MessagePage(int status, const QString& title, const QString& text);

HttpReply AddAnswerPage(const AddOutcome& outcome, const QString& address);
HttpReply DeleteAnswerPage(RemoveOutcome outcome, const QString& address);
HttpReply BadPortPage();
HttpReply NotFoundPage();
HttpReply MethodNotAllowedPage();
HttpReply NotImplementedPage();
// 204 with Allow: what OPTIONS is answered with.
HttpReply OptionsReply();
// The methods the directory takes: "GET, HEAD, OPTIONS".
QByteArray DirectoryMethods();
HttpReply BadRequestPage();
HttpReply RequestTooLargePage();
HttpReply RequestTimeoutPage();
HttpReply NoAnswerInTimePage();
