#pragma once

#include <QByteArray>
#include <QStringList>

// list.htm, the page that lists the servers: the template's lines up to and including the line
// EntryAnchor finds (its last anchor line; its last line when it has none), one entry line per
// server in the order given, then
// the rest of the template. Every line ends in CR LF and the page with one
// empty line more, as every generated page does. The template holds no line that a reader
// would take for an entry.
QByteArray BuildListPage(const QByteArray& templateBytes, const QStringList& addresses);

// The template built into the program.
QByteArray ListPageTemplate();
