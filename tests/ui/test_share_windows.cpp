// Hiding file types and managing the share folder from the main window: the windows opened by
// "Hide/Unhide File Types", "Set Share Folder" and "Add", the "Delete" button and the shared-file
// list's tooltip, against a real engine serving on loopback.
#include "Catalogue.h"
#include "ContentFixtures.h"
#include "HiddenFileTypes.h"
#include "RawClient.h"
#include "ServerWindows.h"
#include "ServingFixture.h"
#include "ShareFolderChoice.h"
#include "ShareFolderManagement.h"
#include "frmDirectory.h"
#include "frmHideFileTypes.h"
#include "frmMain.h"
#include "frmSelectFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

namespace {
// Turns a UTF-8 literal into a QString. Object names, file names and expected texts go through it
// so that the comparisons are made between QStrings.
QString s(const char* text) {
    return QString::fromUtf8(text);
}
// Used for the ShareTexts and ShareFolderChoice constants, which are read as Latin-1 before they
// are compared with recorded messages.
QString t(const char* latin1) {
    return QString::fromLatin1(latin1);
}
// Collects the item texts in row order, so each comparison also checks the order of the list. An
// empty widget gives an empty QStringList.
QStringList texts(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}
// Runs the event loop first, so a window that a just-triggered action has shown, or a click has
// closed, is seen in its new state. Returns the first visible top-level window of that type. A
// hidden instance is ignored, so a window that was closed but not deleted counts as gone. Returns
// nullptr when there is none.
template <class Window> Window* openWindow() {
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible())
            return window;
    return nullptr;
}
// Looks the button up by object name among the window's descendants. A missing button aborts the
// whole run through qFatal rather than failing one test. The event loop then runs, so what the
// click caused can be checked at once.
void click(QWidget* window, const char* button) {
    auto* b = window->findChild<QPushButton*>(QLatin1String(button));
    if (!b)
        qFatal("no button %s", button);
    b->click();
    QCoreApplication::processEvents();
}
} // namespace

// Drives the main window and its dialogs against a fresh serving::Server for each test function.
// Results are read from the scripted interaction, the share and program folders, the activity pane
// and raw HTTP requests to the loopback port.
class TestShareWindows : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this before every test function. Each test therefore starts with its own engine,
    // folders and windows. Clearing the scripted interaction drops anything recorded while
    // starting up, so messages() holds only what the test itself caused.
    void init() {
        server_ = std::make_unique<serving::Server>();
        windows_ = std::make_unique<ServerWindows>(*server_->parts);
        window_ = &windows_->main();
        ui().clear();
    }
    // Closes every top-level window except the main one, so that a dialog left open cannot be
    // found by openWindow in the next test. The windows are released before the server they were
    // built from. Posted deferred deletions are then flushed, so widgets scheduled with
    // deleteLater are gone before the next init.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window_)
                w->close();
        QCoreApplication::processEvents();
        windows_.reset();
        window_ = nullptr;
        server_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Checks only relative positions through indexOf, so other menu items may sit between the ones
    // named here. The button tooltips are compared letter for letter.
    void settingsItemsInMenuOrder() {
        QStringList names;
        for (QAction* a : window_->findChild<QMenu*>(s("mSettings"))->actions())
            names << a->objectName();
        const qsizetype hide = names.indexOf(s("mHideFileTypes"));
        QVERIFY(hide > names.indexOf(s("mAllowUploading")));
        QVERIFY(hide < names.indexOf(s("mIPAddress")));
        QVERIFY(names.indexOf(s("mIPAddress")) < names.indexOf(s("mShareFolder")));
        QVERIFY(names.indexOf(s("mShareFolder")) < names.indexOf(s("mHitCounterAction")));
        QCOMPARE(action("mHideFileTypes")->text(), s("Hide/Unhide File Types"));
        QCOMPARE(action("mShareFolder")->text(), s("Set Share Folder"));
        QCOMPARE(button("Command3")->toolTip(), s("Add file to shared folder."));
        QCOMPARE(button("Command4")->toolTip(), s("Delete file from shared folder."));
    }

    // One box per type, in order of first appearance, the hidden one checked; a second choice
    // of the item brings the same window forward.
    void hiddenTypesWindowShowsTheFolderTypes() {
        addFiles({s("a.mp3"), s("b.zip"), s("c.htm")});
        // Each line of filetypes.dat is an extension followed by a flag, with 1 meaning hidden.
        // The test below shows the rule: after ZIP is checked, the file reads MP31, ZIP1, HTM0.
        writeFileTypes("MP31\r\nWAV1\r\n");
        frmHideFileTypes* window = openHideWindow();
        // Captions follow the order in which the types first appear in the share. WAV gets no box
        // because no WAV file is present.
        QCOMPARE(boxCaptions(window), (QStringList{s("MP3"), s("ZIP"), s("HTM")}));
        QCOMPARE(checkedCaptions(window), QStringList{s("MP3")});
        QCOMPARE(boxes(window).first()->toolTip(), s("Check to hide file type."));
        // Triggering the menu item a second time must return the same object. There must also be
        // only one such child of the main window, so no second window was built.
        action("mHideFileTypes")->trigger();
        QCOMPARE(openHideWindow(), window);
        QCOMPARE(window_->findChildren<frmHideFileTypes*>().size(), 1);
    }

    // OK stores exactly the present types and rebuilds: the hidden type leaves files.htm, the
    // list and the downloads; a forgotten type and a new one are offered again later.
    void hidingATypeReachesFilesPageAndDownloads() {
        addFiles({s("a.mp3"), s("b.zip"), s("c.htm")});
        writeFileTypes("MP31\r\nWAV1\r\n");
        // Serves B.ZIP before anything is hidden. This shows that the later "Not found" comes from
        // hiding the type, not from a file that was never reachable. The request uses the
        // upper-case name, while the file on disk is lower-case.
        QVERIFY(
            rawExchange(server_->port, "GET /B.ZIP HTTP/1.0\r\n\r\n").contains("content of b.zip"));

        frmHideFileTypes* window = openHideWindow();
        // Index 1 is ZIP, because the boxes come in the order MP3, ZIP, HTM.
        boxes(window)[1]->setChecked(true); // ZIP
        click(window, "Command1");
        QVERIFY(!openWindow<frmHideFileTypes>());
        QCOMPARE(ui().messages(), QStringList{});
        // Worked through: the file held MP31 and WAV1. WAV is dropped because no WAV file is
        // present, ZIP is stored with flag 1 as just checked, and HTM is stored with flag 0 as
        // shown.
        QCOMPARE(readFileBytes(server_->program.file(s("filetypes.dat"))),
                 QByteArray("MP31\r\nZIP1\r\nHTM0\r\n"));
        QVERIFY(!texts(list()).contains(s("B.ZIP")));
        QVERIFY(!readFileBytes(server_->share.file(s("files.htm"))).contains("B.ZIP"));
        const QByteArray refused = rawExchange(server_->port, "GET /B.ZIP HTTP/1.0\r\n\r\n");
        QVERIFY(!refused.contains("content of b.zip"));
        QVERIFY(refused.contains("Not found"));

        // WAV was forgotten: a WAV file added now is offered, as is a type never seen before.
        server_->add(s("d.wav"), "wav");
        server_->add(s("e.ogg"), "ogg");
        QVERIFY(texts(list()).contains(s("D.WAV")));
        QVERIFY(texts(list()).contains(s("E.OGG")));
    }

    // Two ways of leaving the window without OK. Both must leave the file, the in-memory table and
    // the list as they were.
    void cancelAndCloseBoxChangeNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAndCloseBoxChangeNothing() {
        QFETCH(bool, closeBox);
        addFiles({s("a.mp3"), s("b.zip")});
        writeFileTypes("MP31\r\n");
        const QStringList before = texts(list());
        // The in-memory table is captured through format(). This lets the test check it as well as
        // the file on disk, which a change that skipped writing could otherwise leave out of step.
        const QByteArray table = server_->parts->content.fileTypes().format();
        frmHideFileTypes* window = openHideWindow();
        // Every box is flipped, so any part of the choice that leaked through would show in one of
        // the comparisons below.
        for (QCheckBox* box : boxes(window))
            box->setChecked(!box->isChecked());
        if (closeBox)
            window->close();
        else
            click(window, "Command2");
        QVERIFY(!openWindow<frmHideFileTypes>());
        QCOMPARE(readFileBytes(server_->program.file(s("filetypes.dat"))), QByteArray("MP31\r\n"));
        QCOMPARE(server_->parts->content.fileTypes().format(), table);
        QCOMPARE(texts(list()), before);
    }

    // filetypes.dat that cannot be written: the message, the window stays open.
    void failedOkKeepsTheWindowOpen() {
        addFiles({s("b.zip")});
        frmHideFileTypes* window = openHideWindow();
        const QString types = server_->program.file(s("filetypes.dat"));
        // The file is removed first because mkdir cannot replace an existing file. A folder under
        // the same name then makes the write in OK fail. QVERIFY confirms that this setup
        // succeeded.
        QFile::remove(types);
        QVERIFY(QDir().mkdir(types));
        boxes(window).first()->setChecked(true);
        click(window, "Command1");
        QCOMPARE(ui().messages(), QStringList{s("Error in Ok_Click")});
        QCOMPARE(openWindow<frmHideFileTypes>(), window);
        // B.ZIP stays listed although its box was checked, so nothing was applied after the failed
        // write.
        QVERIFY(texts(list()).contains(s("B.ZIP")));
    }

    // A folder without any typed file: one box without caption; OK writes an empty list (the
    // rebuild then fails for want of the files template).
    void folderWithoutTypesGivesOneEmptyBox() {
        writeFileTypes("MP31\r\n");
        TempFolder bare;
        bare.write(s("README"), "no type");
        server_->engine->share().setShareFolder(bare.path());
        // Works on HiddenTypesChoice directly, without the window. README has no extension, so the
        // folder offers no type at all.
        HiddenTypesChoice choice =
            HiddenTypesChoice::load(server_->engine->share(), server_->parts->content);
        // With no types there is still one caption, an empty string, and one unchecked flag.
        QCOMPARE(choice.captions, QStringList{QString()});
        QCOMPARE(choice.checked, QList<bool>{false});
        // The rebuild that follows puts the files template the folder lacks back.
        choice.apply(server_->parts->content, server_->engine->folders());
        // MP31 is not kept because the bare folder holds no MP3 file, so the stored list is empty.
        QCOMPARE(readFileBytes(server_->program.file(s("filetypes.dat"))), QByteArray());
        QVERIFY(QFileInfo::exists(bare.file(s("files_blank.htm"))));
    }

    void cancelKeepsTheShareFolder() {
        // The folder is kept so the test can show it is unchanged after Cancel.
        const QString share = server_->engine->share().shareFolder();
        action("mShareFolder")->trigger();
        frmDirectory* dialog = openWindow<frmDirectory>();
        QVERIFY(dialog);
        click(dialog, "Command2");
        // Runs the event loop once more before the recorded messages are read, so events left
        // queued by closing the dialog are handled first.
        QCoreApplication::processEvents();
        QCOMPARE(ui().messages(), QStringList{t(ShareFolderChoice::NotChanged)});
        QCOMPARE(server_->engine->share().shareFolder(), share);
        QVERIFY(!openWindow<frmDirectory>());
    }

    // Confirmed: stored, files.htm of the new folder lists its files with the address, the
    // working directory shows it.
    void confirmedFolderBecomesTheShareFolder() {
        TempFolder other;
        other.write(s("song.mp3"), "tune");
        action("mShareFolder")->trigger();
        frmDirectory* dialog = openWindow<frmDirectory>();
        QVERIFY(dialog);
        // Sets the dialog's folder directly instead of moving through its tree.
        dialog->setCurrentFolder(other.path());
        // The Yes answer is queued before the click, so that the confirmation asked during the
        // click finds it.
        ui().queueYesNo(true);
        click(dialog, "Command1");
        // QTRY_COMPARE polls until the message appears or its timeout passes, because the change
        // may finish after click() returns.
        QTRY_COMPARE(ui().messages(), QStringList{t(ShareTexts::FolderChanged)});
        QCOMPARE(ui().shown().last().icon, UserInteraction::Icon::Information);
        // The settings key "dir" holds the share folder. It must equal the temporary folder's path
        // exactly.
        QCOMPARE(server_->engine->settings().value(s("dir")), other.path());
        QCOMPARE(window_->findChild<QLabel*>(s("Label6"))->accessibleName(), other.path());
        QVERIFY(readFileBytes(other.file(s("files.htm")))
                    .contains(fixture::entry("127.0.0.1", "SONG.MP3")));
        QVERIFY(texts(list()).contains(s("SONG.MP3")));
        QVERIFY(rawExchange(server_->port, "GET /SONG.MP3 HTTP/1.0\r\n\r\n").endsWith("tune"));
    }

    // Only an existing folder is taken (and stored, without its trailing slash); anything else
    // is reported and changes nothing.
    void switchShareFolder_data() {
        // %1 is replaced by the path of a temporary folder that exists and holds song.mp3.
        QTest::addColumn<QString>("folder"); // %1: a folder that exists
        QTest::addColumn<bool>("taken");
        // Worked through: "%1/" becomes "<tmp>/". It is taken and stored as "<tmp>", with no
        // slash, as the comparison with other.path() below shows.
        QTest::newRow("existing folder, trailing slash") << s("%1/") << true;
        QTest::newRow("missing folder") << s("%1/gone") << false;
        QTest::newRow("a file") << s("%1/song.mp3") << false;
        QTest::newRow("no folder") << QString() << false;
    }
    void switchShareFolder() {
        QFETCH(QString, folder);
        QFETCH(bool, taken);
        TempFolder other;
        other.write(s("song.mp3"), "tune");
        const QString share = server_->engine->share().shareFolder();
        // The empty row is passed as it is, so arg is never called on a string that has no
        // placeholder. SwitchShareFolder's return value says whether the folder was taken.
        QCOMPARE(SwitchShareFolder(server_->engine->interaction(), server_->engine->share(),
                                   server_->engine->settings(),
                                   folder.isEmpty() ? folder : folder.arg(other.path())),
                 taken);
        const QString now = taken ? other.path() : share;
        QCOMPARE(server_->engine->share().shareFolder(), now);
        QCOMPARE(server_->engine->settings().value(s("dir")), now);
        // At this level a success records no message. Each rejected row records FolderNotFound
        // once.
        QCOMPARE(ui().messages(),
                 taken ? QStringList() : QStringList{t(ShareTexts::FolderNotFound)});
    }

    void missingFolderIsNotStored() {
        const QString share = server_->engine->share().shareFolder();
        // Precondition: the stored "dir" setting already equals the share folder. That makes the
        // final comparison show that nothing was written.
        QCOMPARE(server_->engine->settings().value(s("dir")), share);
        ChangeShareFolder(server_->engine->interaction(), server_->engine->share(),
                          server_->engine->settings(), server_->parts->content, share + s("/gone"));
        QCOMPARE(ui().messages(), QStringList{t(ShareTexts::FolderNotFound)});
        QCOMPARE(server_->engine->share().shareFolder(), share);
        QCOMPARE(server_->engine->settings().value(s("dir")), share);
    }

    // "Add" through the dialog: the file replaces one of that name in any case, without asking.
    void addReplacesAFileOfThatName() {
        // The existing file is lower-case and the incoming one is TRACK.mp3, so the two names
        // differ only in case.
        server_->add(s("track.mp3"), "old");
        TempFolder source;
        source.write(s("TRACK.mp3"), "new");
        button("Command3")->click();
        frmSelectFile* dialog = openWindow<frmSelectFile>();
        QVERIFY(dialog);
        dialog->setCurrentFolder(source.path());
        auto* files = dialog->findChild<QListWidget*>(s("filList"));
        QCOMPARE(texts(files), QStringList{s("TRACK.mp3")});
        files->setCurrentRow(0);
        ui().queueYesNo(true);
        click(dialog, "Command1");
        // Exactly one question is asked, the confirmation to add. There is no second question
        // about overwriting.
        QCOMPARE(ui().texts(s("question")),
                 QStringList{s("You have selected TRACK.mp3 to add to the file list.  Continue?")});
        QCOMPARE(ui().messages(), QStringList{t(ShareTexts::FileAdded)});
        QVERIFY(!openWindow<frmSelectFile>());
        // The new content lands under the existing lower-case name, and no upper-case copy
        // remains.
        QCOMPARE(readFileBytes(server_->share.file(s("track.mp3"))), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(server_->share.file(s("TRACK.mp3"))));
        QVERIFY(rawExchange(server_->port, "GET /TRACK.MP3 HTTP/1.0\r\n\r\n").endsWith("new"));
    }

    // "Please select a file." leaves the dialog as the user left it: the folder moved to in the
    // tree and its files stay, while the tree goes on reading the folders it shows.
    void refusalKeepsTheFolderTheUserChose() {
        TempFolder source;
        // write returns the path of the file it made, and QFileInfo::path gives its folder.
        // "moved/deep" is two levels down, so the tree has to reach a nested folder.
        const QString start = QFileInfo(source.write(s("start/a.txt"), "a")).path();
        const QString moved = QFileInfo(source.write(s("moved/deep/b.txt"), "b")).path();
        button("Command3")->click();
        frmSelectFile* dialog = openWindow<frmSelectFile>();
        QVERIFY(dialog);
        dialog->setCurrentFolder(start);
        auto* tree = dialog->findChild<QTreeView*>(s("dirList"));
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        auto* files = dialog->findChild<QListWidget*>(s("filList"));
        // QFileSystemModel reads folders in the background, so the test polls until the tree's
        // current index has caught up with the start folder.
        QTRY_COMPARE(model->filePath(tree->currentIndex()), start);

        // The spy is created before the move, so that a load that finishes while the message is
        // being answered is still counted.
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        tree->setFocus();
        // Focus is given to the tree first, so that changing the current index acts like the
        // user's own navigation.
        tree->setCurrentIndex(model->index(moved)); // as a click or the arrow keys do
        QCOMPARE(texts(files), QStringList{s("b.txt")});
        click(dialog, "Command1");
        QCOMPARE(ui().messages(), QStringList{t(ShareTexts::SelectFile)});
        // The tree reads what it now shows (perhaps already while the message was answered).
        QVERIFY(!loaded.isEmpty() || loaded.wait(3000));
        // A short pause lets any late events run, so a jump back to the start folder would show in
        // the checks below.
        QTest::qWait(100);
        QCOMPARE(dialog->currentFolder(), moved);
        QCOMPARE(model->filePath(tree->currentIndex()), moved);
        QCOMPARE(texts(files), QStringList{s("b.txt")});
        dialog->close();
    }

    void addFileCases_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("listed");
        // An empty name records SelectFile with no question asked, which is why no answer is
        // queued for that row.
        QTest::newRow("nothing selected")
            << QString() << false << t(ShareTexts::SelectFile) << false << false;
        QTest::newRow("answered No") << s("plain.txt") << false << QString() << false << false;
        QTest::newRow("added") << s("plain.txt") << true << t(ShareTexts::FileAdded) << true
                               << true;
        // ZIP is marked hidden by filetypes.dat below, so the file is copied but not listed.
        QTest::newRow("hidden type")
            << s("hidden.zip") << true << t(ShareTexts::FileAdded) << true << false;
        // The FIFO row copies from a named pipe and the vanished row names a file that was never
        // written. Both record AddFailed and copy nothing.
        QTest::newRow("FIFO") << s("pipe.fifo") << true << t(ShareTexts::AddFailed) << false
                              << false;
        QTest::newRow("vanished") << s("gone.txt") << true << t(ShareTexts::AddFailed) << false
                                  << false;
    }
    void addFileCases() {
        QFETCH(QString, name);
        QFETCH(bool, yes);
        QFETCH(QString, message);
        QFETCH(bool, copied);
        QFETCH(bool, listed);
        writeFileTypes("ZIP1\r\n");
        TempFolder source;
        source.write(s("plain.txt"), "text");
        source.write(s("hidden.zip"), "zip");
        // Creates the named pipe with owner read and write permissions. mkfifo returns 0 on
        // success.
        QCOMPARE(::mkfifo(QFile::encodeName(source.file(s("pipe.fifo"))).constData(), 0600), 0);
        if (!name.isEmpty())
            ui().queueYesNo(yes);
        const bool closes = AddFileToShare(server_->engine->interaction(), server_->engine->share(),
                                           server_->parts->content, source.path(), name);
        // AddFileToShare's result, whether the dialog closes, equals in every row whether the file
        // was copied.
        QCOMPARE(closes, copied);
        QCOMPARE(ui().messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        // An empty name short-circuits, so no file is looked up for the "nothing selected" row.
        QCOMPARE(!name.isEmpty() && QFileInfo::exists(server_->share.file(name)), copied);
        // The list shows names in upper case, so the expected name is upper-cased before the
        // lookup.
        QCOMPARE(texts(list()).contains(name.toUpper()), listed);
        // Lists hidden files as well and keeps only names containing ".tavlo-add". None may remain
        // after a success or a failure.
        const QStringList leftovers =
            QDir(server_->share.path())
                .entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot)
                .filter(s(".tavlo-add"));
        QCOMPARE(leftovers, QStringList{});
    }

    // "Delete" on the list: the file by its name on disk, the rebuild, the tooltip.
    void deleteRemovesTheDiskFile() {
        server_->add(s("b.mp3"), "b");
        server_->add(s("a.zip"), "a");
        // A.ZIP comes first although it was added after b.mp3.
        QCOMPARE(texts(list()).first(), s("A.ZIP"));
        list()->setCurrentRow(0);
        ui().queueYesNo(true);
        button("Command4")->click();
        QCOMPARE(ui().texts(s("question")),
                 QStringList{s("Delete (permanent) A.ZIP from the share folder?")});
        QCOMPARE(ui().messages(), QStringList{t(ShareTexts::FileDeleted)});
        // Deleting the upper-case entry A.ZIP removes the lower-case file a.zip from disk.
        QVERIFY(!QFileInfo::exists(server_->share.file(s("a.zip"))));
        QVERIFY(!texts(list()).contains(s("A.ZIP")));
        // After the delete the tooltip names the entry that is now first.
        QCOMPARE(list()->toolTip(), s("Current shared files: ") + texts(list()).first());
    }

    // A deleted template is put back by the rebuild that follows, with one pane line; the box
    // says what happened, and files.htm goes on listing new files.
    void deletedTemplateIsPutBack() {
        server_->add(s("a.zip"), "a");
        // The program folder's copy of the template is read first, so the restored file can be
        // compared with it byte for byte.
        const QByteArray programCopy = readFileBytes(server_->program.file(s("files_blank.htm")));
        list()->setCurrentRow(texts(list()).indexOf(s("FILES_BLANK.HTM")));
        ui().queueYesNo(true);
        button("Command4")->click();
        QCOMPARE(ui().messages(), QStringList{t(ShareTexts::FileDeleted)});
        // The delete succeeded, and the rebuild that followed wrote the program's copy back into
        // the share.
        QCOMPARE(readFileBytes(server_->share.file(s("files_blank.htm"))), programCopy);
        const QString pane = server_->activity.allText();
        QCOMPARE(pane.count(s("files_blank.htm was missing from the share folder and has been put "
                              "back from the program's copy.")),
                 1);
        // The pane text begins with a line break pair.
        QVERIFY(pane.startsWith(s("\r\n")));
        QVERIFY(texts(list()).contains(s("FILES_BLANK.HTM")));

        server_->add(s("new.zip"), "n");
        // files.htm is still rebuilt with new entries after the template was put back.
        QVERIFY(readFileBytes(server_->share.file(s("files.htm"))).contains("/NEW.ZIP>"));
        // The pane is unchanged, so the put-back line was written only once.
        QCOMPARE(server_->activity.allText(), pane); // nothing more to put back
    }

    // Deleted, but the rebuild failed: the box says the file is gone.
    void deletedButNotRebuilt() {
        server_->add(s("a.zip"), "a");
        // files.htm cannot be built where a folder holds its template's name (one that cannot
        // be written only lags behind: the pane says so, the rebuild goes on).
        QFile::remove(server_->share.file(s("files_blank.htm")));
        QVERIFY(QDir(server_->share.path()).mkdir(s("files_blank.htm")));
        ui().queueYesNo(true);
        // Returns an empty optional even though the file was deleted.
        QCOMPARE(DeleteSharedFile(server_->engine->interaction(), server_->engine->share(),
                                  server_->parts->content, s("A.ZIP")),
                 std::optional<QString>());
        QCOMPARE(ui().messages(), QStringList{t(ShareTexts::DeletedNotReloaded)});
        QVERIFY(!QFileInfo::exists(server_->share.file(s("a.zip"))));
    }

    void deleteCases_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("message");
        QTest::newRow("no item") << QString() << false << t(ShareTexts::SelectItem);
        QTest::newRow("answered No") << s("A.ZIP") << false << QString();
        QTest::newRow("vanished from disk") << s("A.ZIP") << true << t(ShareTexts::DeleteFailed);
        // The item is not in the list and reaches out of the share folder with "..". It must not
        // delete anything anywhere.
        QTest::newRow("not catalogued")
            << s("../OUTSIDE.ZIP") << true << t(ShareTexts::DeleteFailed);
    }
    // Nothing is deleted and nothing rebuilt.
    void deleteCases() {
        QFETCH(QString, item);
        QFETCH(bool, yes);
        QFETCH(QString, message);
        server_->add(s("a.zip"), "a");
        TempFolder outside;
        const QString outsideFile = outside.write(s("outside.zip"), "keep");
        // Only the "vanished from disk" row removes a.zip, and it does so without a reload. The
        // list still shows A.ZIP while the file is gone.
        if (QTest::currentDataTag() == QByteArray("vanished from disk"))
            QFile::remove(server_->share.file(s("a.zip")));
        // Taken after any removal, so the final comparison shows that no rebuild ran.
        const QStringList before = texts(list());
        if (!item.isEmpty())
            ui().queueYesNo(yes);
        // Every row returns an empty optional.
        QCOMPARE(DeleteSharedFile(server_->engine->interaction(), server_->engine->share(),
                                  server_->parts->content, item),
                 std::optional<QString>());
        QCOMPARE(ui().messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(texts(list()), before);
        // The file in the other temporary folder must survive every row.
        QVERIFY(QFileInfo::exists(outsideFile));
    }

    // The last file deleted leaves the list's own tooltip; a click names the clicked file.
    void listTooltips() {
        window_->show();
        // Brings the list into view so the mouse click below lands on a visible item.
        action("mFileList")->trigger(); // the list in view, to click it
        TempFolder lone;
        lone.write(s("files_blank.htm"), fixture::kBlankPage);
        lone.write(s("only.zip"), "z");
        server_->engine->share().setShareFolder(lone.path());
        // HTM is marked hidden, so the template is not listed and ONLY.ZIP is the only entry.
        writeFileTypes("HTM1\r\n");
        server_->reload();
        QCOMPARE(texts(list()), QStringList{s("ONLY.ZIP")});
        // Clicks the centre of the first item's rectangle.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(list()->item(0)).center());
        QCOMPARE(list()->toolTip(), s("Current Shared Files: ONLY.ZIP"));
        ui().queueYesNo(true);
        button("Command4")->click();
        QCOMPARE(texts(list()), QStringList{});
        // With the list empty, the tooltip loses both the colon and the file name.
        QCOMPARE(list()->toolTip(), s("Current Shared Files"));
        // Nothing is selected now, so no answer is queued. The second Delete only records
        // SelectItem.
        button("Command4")->click();
        QCOMPARE(ui().messages().last(), t(ShareTexts::SelectItem));
    }

private:
    // Records the messages, the questions and their icons, and answers questions from the queued
    // Yes/No values.
    ScriptedInteraction& ui() { return server_->ui; }
    // The shared-file list of the main window, found by its object name.
    QListWidget* list() { return window_->findChild<QListWidget*>(s("ListView1")); }
    // A missing action aborts the whole run through qFatal rather than failing one test.
    QAction* action(const char* name) {
        auto* a = window_->findChild<QAction*>(s(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }
    QPushButton* button(const char* name) {
        auto* b = window_->findChild<QPushButton*>(s(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    // Writes every file first, each holding "content of <name>", which the download checks search
    // for. It then reloads once.
    void addFiles(const QStringList& names) {
        for (const QString& name : names)
            server_->share.write(name, "content of " + name.toUtf8());
        server_->reload();
    }
    // filetypes.dat as the user left it, loaded as at start-up.
    void writeFileTypes(const QByteArray& text) {
        QFile file(server_->program.file(s("filetypes.dat")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
        file.close();
        server_->parts->content.loadFileTypes();
        server_->reload();
    }
    frmHideFileTypes* openHideWindow() {
        // Triggers the menu item only when no window is visible, so repeated calls return the
        // window already open.
        if (!openWindow<frmHideFileTypes>())
            action("mHideFileTypes")->trigger();
        return openWindow<frmHideFileTypes>();
    }
    // All the boxes share the object name Check1, and the caption and checked-state helpers rely
    // on the order in which they come back.
    static QList<QCheckBox*> boxes(QWidget* window) {
        return window->findChildren<QCheckBox*>(s("Check1"));
    }
    static QStringList boxCaptions(QWidget* window) {
        QStringList out;
        for (QCheckBox* box : boxes(window))
            out << box->text();
        return out;
    }
    static QStringList checkedCaptions(QWidget* window) {
        QStringList out;
        for (QCheckBox* box : boxes(window))
            if (box->isChecked())
                out << box->text();
        return out;
    }

    // Members are destroyed in reverse order, so windows_ goes before server_, the same order
    // cleanup uses.
    std::unique_ptr<serving::Server> server_;
    std::unique_ptr<ServerWindows> windows_;
    // Points into windows_ and is not owned here. cleanup sets it back to null.
    frmMain* window_ = nullptr;
};

TAVLO_TEST_MAIN(TestShareWindows)
#include "test_share_windows.moc"
