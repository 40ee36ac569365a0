// The rules of the update check that need no server: which build the directory's page
// announces and whether it is newer, and which installers count as signed by the project.
#include "AutoUpdate.h"
#include "DataFile.h"
#include "TestEnvironment.h"
#include "UpdateSignature.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
// Runs the openssl command; true when it succeeded.
bool openssl(const QStringList& arguments) {
    // waitForFinished also returns false when the process never starts, so a missing openssl
    // binary fails the QVERIFY that wraps the call instead of hanging; the exit code is read only
    // after a normal exit.
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
} // namespace

class TestUpdateRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void announcedBuild_data();
    void announcedBuild();
    void signature_data();
    void signature();

private:
    // One folder for the whole test object: initTestCase fills it once with project, stranger and
    // x25519 keys, and every signature row signs or verifies with those files.
    TempFolder keys_;
    // Gives a path inside keys_; callers append ".pem" or ".pub" themselves, except for the x25519
    // files, whose names already carry it.
    QString keyFile(const char* name) const { return keys_.file(QString::fromLatin1(name)); }
};

// Each row gives the page text, the running build, the build expected from the page and whether
// that build should count as newer.
void TestUpdateRules::announcedBuild_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QByteArray>("build");
    QTest::addColumn<bool>("newer");
    const QString own = QStringLiteral("1.0.99");
    QTest::newRow("newer minor") << QByteArray("<p>Tavlo WebServer - Build 1.1.0</p>\r\n") << own
                                 << QByteArray("1.1.0") << true;
    // Compared as texts: "1" sorts before "9", so this build is not taken as newer.
    QTest::newRow("longer revision")
        << QByteArray("- Build 1.0.100\r\n") << own << QByteArray("1.0.100") << false;
    QTest::newRow("same build") << QByteArray("- Build 1.0.99\r\n") << own << QByteArray("1.0.99")
                                << false;
    // "1.0.9" is a prefix of "1.0.99", so as text it sorts lower and is not newer.
    QTest::newRow("own build is longer")
        << QByteArray("- Build 1.0.9\r\n") << own << QByteArray("1.0.9") << false;
    QTest::newRow("lower-case marker")
        << QByteArray("Tavlo WebServer - build 1.1.0\r\n") << own << QByteArray("1.1.0") << true;
    // Neither "<p>Build" without the dash nor "-Build" without the space counts as the marker, so
    // nothing is found.
    QTest::newRow("no marker") << QByteArray("<p>Build 9.9.9</p>\r\n<p>-Build 9.9.9</p>\r\n") << own
                               << QByteArray() << false;
    QTest::newRow("empty page") << QByteArray() << own << QByteArray() << false;
    // The first marked line gives an empty build and the later "9.9.9" line is not looked at.
    QTest::newRow("line ends after the marker")
        << QByteArray("- Build \r\n- Build 9.9.9\r\n") << own << QByteArray() << false;
    // '2' sorts above '1', so "2.0" is newer than "1.0.99" even though it has fewer parts.
    QTest::newRow("short line") << QByteArray("- Build 2.0\r\n") << own << QByteArray("2.0")
                                << true;
    // Only the first seven characters after the marker are kept: "1.0.99999" gives "1.0.999",
    // equal to the running build and so not newer.
    QTest::newRow("seven characters only")
        << QByteArray("- Build 1.0.99999\r\n") << QStringLiteral("1.0.999") << QByteArray("1.0.999")
        << false;
    // Seven characters are taken first and then '<' and '/' are dropped: "1.1</b>" is exactly
    // seven and becomes "1.1b>", which sorts above "1.0.99".
    QTest::newRow("markup taken out")
        << QByteArray("- Build 1.1</b>\r\n") << own << QByteArray("1.1b>") << true;
    // Blank and unmarked lines are skipped; "1.0.1" sorts below "1.0.99" because '1' < '9' at the
    // fifth character.
    QTest::newRow("first marked line counts")
        << QByteArray("\r\n\r\nintro\r\n- Build 1.0.1\r\n- Build 9.9.9\r\n") << own
        << QByteArray("1.0.1") << false;
    // A line feed alone does not end a line: the marked line runs on past it.
    QTest::newRow("line feed inside a line")
        << QByteArray("- Build 1.1\n</p>\r\n") << own << QByteArray("1.1\np") << true;
    // The same seven-then-strip rule gives "1.1\n</p" and then "1.1\np" in the row above; here the
    // CR alone stops the line at "1.2".
    QTest::newRow("CR alone ends a line")
        << QByteArray("- Build 1.2\r</p>") << own << QByteArray("1.2") << true;
}

// Newness is checked on the build actually found, so a wrong extraction also shows up as a wrong
// newer flag.
void TestUpdateRules::announcedBuild() {
    QFETCH(QByteArray, page);
    QFETCH(QString, own);
    QFETCH(QByteArray, build);
    QFETCH(bool, newer);
    TempFolder folder;
    const std::unique_ptr<DataFile> file =
        OpenDataFile(folder.write(QStringLiteral("update.htm"), page), FileOpenMode::ReadLines);
    QVERIFY(file);

    const QByteArray found = UpdateRules::announcedBuild(*file);

    QCOMPARE(found, build);
    QCOMPARE(UpdateRules::isNewer(found, own), newer);
}

// The x25519 key cannot sign; it only supplies a public key of the wrong kind for the verifier to
// reject.
void TestUpdateRules::initTestCase() {
    // Two Ed25519 key pairs (the project's and a stranger's) and a key of another kind.
    for (const char* name : {"project", "stranger"}) {
        const QString key = keyFile(name);
        QVERIFY(openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                         QStringLiteral("ed25519"), QStringLiteral("-out"),
                         key + QStringLiteral(".pem")}));
        QVERIFY(openssl({QStringLiteral("pkey"), QStringLiteral("-in"),
                         key + QStringLiteral(".pem"), QStringLiteral("-pubout"),
                         QStringLiteral("-out"), key + QStringLiteral(".pub")}));
    }
    QVERIFY(openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                     QStringLiteral("x25519"), QStringLiteral("-out"), keyFile("x25519.pem")}));
    QVERIFY(openssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyFile("x25519.pem"),
                     QStringLiteral("-pubout"), QStringLiteral("-out"), keyFile("x25519.pub")}));
}

void TestUpdateRules::signature_data() {
    QTest::addColumn<QByteArray>("installer");
    QTest::addColumn<QString>("signedBy");   // private key that signs; empty: no signature file
    QTest::addColumn<QByteArray>("changed"); // when set, the installer is replaced after signing
    QTest::addColumn<int>("signatureBytes"); // of the signature kept; -1 all of it
    QTest::addColumn<QString>("publicKey");  // key file in the program folder; empty: none
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("verified");
    const QByteArray script("#!/bin/sh\necho installing\n");
    const QString project = QStringLiteral("project");
    const qint64 cap = UpdateSignature::MaxInstallerBytes;
    QTest::newRow("signed by the project")
        << script << project << QByteArray() << -1 << project << cap << true;
    QTest::newRow("changed after signing")
        << script << project << QByteArray("#!/bin/sh\nrm\n") << -1 << project << cap << false;
    QTest::newRow("signed by a stranger")
        << script << QStringLiteral("stranger") << QByteArray() << -1 << project << cap << false;
    QTest::newRow("no signature") << script << QString() << QByteArray() << -1 << project << cap
                                  << false;
    // Ed25519 signatures are 64 bytes, so keeping 63 leaves one byte short of the length checked
    // after signing.
    QTest::newRow("signature cut short")
        << script << project << QByteArray() << 63 << project << cap << false;
    QTest::newRow("no key file") << script << project << QByteArray() << -1 << QString() << cap
                                 << false;
    QTest::newRow("key of another kind")
        << script << project << QByteArray() << -1 << QStringLiteral("x25519") << cap << false;
    // A bound equal to the installer's size is accepted and one byte less is rejected, so the
    // bound is inclusive.
    QTest::newRow("installer just within the bound")
        << script << project << QByteArray() << -1 << project << qint64(script.size()) << true;
    QTest::newRow("installer over the bound")
        << script << project << QByteArray() << -1 << project << qint64(script.size() - 1) << false;
}

// The order matters: the installer is signed first, then the signature is cut and the installer
// replaced, so both leave a signature that no longer fits what is verified.
void TestUpdateRules::signature() {
    QFETCH(QByteArray, installer);
    QFETCH(QString, signedBy);
    QFETCH(QByteArray, changed);
    QFETCH(int, signatureBytes);
    QFETCH(QString, publicKey);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, verified);
    TempFolder program;
    const QString file = program.write(QStringLiteral("tavlowebserverupdate.exe"), installer);
    const QString signature = file + QStringLiteral(".sig");
    // Ed25519 signs the message itself rather than a digest, so pkeyutl needs -rawin.
    if (!signedBy.isEmpty()) {
        QVERIFY(
            openssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                     QStringLiteral("-inkey"), keys_.file(signedBy + QStringLiteral(".pem")),
                     QStringLiteral("-in"), file, QStringLiteral("-out"), signature}));
        // Confirms openssl wrote a signature of the length the verifier expects before any row
        // changes it.
        QCOMPARE(QFileInfo(signature).size(), UpdateSignature::SignatureBytes);
    }
    // Rows without a signer keep -1, so resize is never tried on a file that was not written.
    if (signatureBytes >= 0)
        QVERIFY(QFile::resize(signature, signatureBytes));
    // isNull separates the default QByteArray() of unchanged rows from a deliberately empty
    // replacement.
    if (!changed.isNull())
        program.write(QStringLiteral("tavlowebserverupdate.exe"), changed);
    // The key path is passed to verify even when nothing is copied, so the "no key file" row
    // checks a missing file.
    const QString key = program.file(QStringLiteral("update-key.pub"));
    if (!publicKey.isEmpty())
        QVERIFY(QFile::copy(keys_.file(publicKey + QStringLiteral(".pub")), key));

    QCOMPARE(UpdateSignature::verify(file, signature, key, maxBytes), verified);
}

TAVLO_TEST_MAIN_CORE(TestUpdateRules)
#include "test_update_rules.moc"
