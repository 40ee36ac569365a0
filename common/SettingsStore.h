#pragma once

#include <QSettings>

// The per-user settings store of the server program (INI file Tavlo_WebServer.conf in the
// user's configuration folder); the search tool reads the directory server's address from it.
QSettings OpenSettingsStore();
