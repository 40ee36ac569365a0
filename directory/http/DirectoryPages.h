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
HttpReply BadRequestPage();
HttpReply RequestTooLargePage();
HttpReply RequestTimeoutPage();
HttpReply NoAnswerInTimePage();
