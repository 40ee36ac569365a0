#pragma once

#include "http/RequestHead.h"

#include <QString>

// What a browser's request names in the share folder, read from the path of its request line:
// the text after the path's first "/", blanks around it dropped. The name is that text
// percent-decoded (UTF-8, the query already apart), so that names with blanks or non-ASCII
// letters can be fetched. A name that cannot be a file of the share folder (IsShareName: a
// folder part, a control or format character, bytes that are no UTF-8...) matches nothing
// (empty result).

// The page asked for: "index.htm" for the root, the name when it contains ".htm" (exact case),
// otherwise empty.
QString GetRequestedPage(const RequestHead& head);

// The file asked for: the name, whatever its extension; empty for the root. Whether it is
// offered is the catalogue's to say.
QString GetRequestedFile(const RequestHead& head);

// True for a visit to the home page, the one the hit counter counts: a GET of the root itself,
// without a query. Another name, a query or another method (HEAD too) is none.
bool IsHomePageVisit(const RequestHead& head);
