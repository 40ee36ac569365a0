#pragma once

#include <QString>

// Version texts shown to the user: each number plain decimal, without leading zeros.
namespace ProgramVersion {
QString numbers(int major, int minor, int revision);   // "1.0.99"
QString buildText(int major, int minor, int revision); // "Build 1.0.99"
QString trayTip(int major, int minor, int revision);   // "Tavlo WebServer Build 1.0.99"
// The same for the version this program was built as.
QString numbers();
QString buildText();
QString trayTip();
} // namespace ProgramVersion
