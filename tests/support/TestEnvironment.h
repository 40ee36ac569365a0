#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the settings store at a temporary folder for the whole test process, and the system bus
// at nothing. Call before any settings are read (TAVLO_TEST_MAIN does); the real user's
// settings and the machine's system bus are never touched.
void useTemporarySettingsStore();
// Removes every stored setting of the temporary store.
void clearSettings();

// A temporary program folder laid out like build/app: every file of data/ copied into it.
class TempProgramFolder {
public:
    TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// A temporary folder for share folders and other scratch files.
class TempFolder {
public:
    TempFolder() = default;
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes into a file of the folder (creating sub-folders); returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

QByteArray readFileBytes(const QString& path);

// A free port, below the range the system hands out by itself where it can.
quint16 freeTcpPort();

// Like QTEST_MAIN, with the temporary settings store in place first.
#define TAVLO_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char** argv) {                                                              \
        useTemporarySettingsStore();                                                               \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
#define TAVLO_TEST_MAIN_CORE(TestClass)                                                            \
    int main(int argc, char** argv) {                                                              \
        useTemporarySettingsStore();                                                               \
        QCoreApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
