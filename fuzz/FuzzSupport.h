#pragma once

#include "UserInteraction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: a process set-up with a temporary settings store and one
// QCoreApplication, a scratch folder, a user-interaction port that answers nothing, and the
// check that turns a broken invariant into a crash the fuzzer reports.

// Aborts with the condition's text when it does not hold (also in optimised builds).
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__,           \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Call from LLVMFuzzerInitialize: points XDG_CONFIG_HOME and HOME at a temporary folder (never
// the real user's settings) and creates the one QCoreApplication.
void startFuzzProcess(int* argc, char*** argv);

// A temporary folder for the whole process, removed when it ends normally.
QString fuzzScratch();
// Path of the settings file the settings store reads.
QString settingsFilePath();

// Every entry of the folder, hidden ones included, without "." and "..".
QStringList folderEntries(const QString& folder);
// Removes every entry of the folder, keeping the folder.
void emptyFolder(const QString& folder);
// Writes the bytes into the file, replacing it; aborts when it cannot.
void writeFileBytes(const QString& path, const QByteArray& bytes);

// Answers every question with nothing: no message shown, Cancel in input boxes, No.
class SilentInteraction : public UserInteraction {
public:
    void message(const QString&, Icon, const QString&) override {}
    void notice(const QString&, Icon) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
    bool startProcess(const QString&, const QStringList&) override { return false; }
};
