// The skins: the menu choices and what they save, the start-up rule, the tile grid, random mode,
// the shipped textures, and every window of the server program wearing the paint rule.
#include "LoadSequence.h"
#include "ScriptedInteraction.h"
#include "ScriptedStartupWindows.h"
#include "ServerEngine.h"
#include "ServerParts.h"
#include "ServerWindows.h"
#include "ServingFixture.h"
#include "SkinPainter.h"
#include "SkinSelection.h"
#include "SkinTextures.h"
#include "TestEnvironment.h"
#include "WidgetStartupWindows.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace {
using Mode = SkinSelection::Mode;

// Test textures: each fills with its own colour and carries a white 2x2 marker at its top-left
// corner, so a painted image tells which texture was drawn and where each tile starts. Texture
// 11 is larger than a tile, with a different colour beyond the tile's 96 pixels.
QColor fillColour(int index) {
    // Red rises by 7 and blue falls by 4 per index while green stays 90, so the 28 fill colours
    // all differ and none equals black, the white marker or the magenta beyond-tile colour; index
    // 1 gives (27, 90, 156) and index 28 gives (216, 90, 48).
    return QColor(20 + index * 7, 90, 160 - index * 4);
}
const QColor kMarker(255, 255, 255);
// Painted first over the whole image, so it stays only where a picture is larger than the 96x96
// tile, which happens for texture 11 alone.
const QColor kBeyondTile(255, 0, 255);
constexpr int kLargeTexture = 11;

// Writes one PNG per index from 1 to TextureCount into the skins folder; the index equal to
// missing is skipped, and the default 0 skips none because the loop starts at 1.
void writeTestTextures(const QString& programFolder, int missing = 0) {
    QDir().mkpath(programFolder + QStringLiteral("/skins"));
    for (int index = 1; index <= SkinSelection::TextureCount; ++index) {
        if (index == missing)
            continue;
        // Texture 11 is 150x120, so it has 54 columns and 24 rows of magenta beyond its tile;
        // every other texture is exactly one tile.
        const QSize size = index == kLargeTexture ? QSize(150, 120) : QSize(96, 96);
        QImage image(size, QImage::Format_RGB32);
        image.fill(kBeyondTile);
        // Each QPainter here is a temporary that ends with its statement, so the fill is finished
        // before the marker goes over it and before the image is saved.
        QPainter(&image).fillRect(0, 0, 96, 96, fillColour(index));
        QPainter(&image).fillRect(0, 0, 2, 2, kMarker);
        // Stored as PNG under the texture's own name: the reader goes by the content.
        QVERIFY(image.save(
            programFolder + QStringLiteral("/skins/") + SkinTextures::fileName(index), "PNG"));
    }
}

// Builds a QStringList from Latin-1 literals, used for menu item names in data rows and for
// expected window names.
QStringList items(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QLatin1String(name);
    return list;
}

// The program with its windows (the main window with the skin menu), and a plain window
// wearing the skins.
struct SkinnedProgram {
    // Members are built in declaration order and destroyed in reverse: the folder exists before
    // the program parts read it, and window, declared last, is destroyed first, before the windows
    // that own the textures it wears.
    TempFolder program;
    ScriptedInteraction ui;
    // Held by pointer so the constructor can clear the settings and write the textures before the
    // parts are built.
    std::unique_ptr<ServerParts> app;
    std::unique_ptr<ServerWindows> windows;
    ServerEngine* engine = nullptr;
    QMainWindow* main = nullptr;
    QWidget window;

    // Settings are cleared and the textures written before ServerParts is made, so the program
    // starts from a blank store with the texture files already in place; missingTexture leaves
    // that one index unwritten.
    explicit SkinnedProgram(int missingTexture = 0) {
        clearSettings();
        writeTestTextures(program.path(), missingTexture);
        app = std::make_unique<ServerParts>(program.path(), ui);
        engine = &app->engine;
        windows = std::make_unique<ServerWindows>(*app);
        main = &windows->main();
        WearSkins(&window, windows->textures());
    }
    SkinSelection& skins() { return windows->skins(); }
    QAction* item(const QString& name) { return main->findChild<QAction*>(name); }
    // Lists the checked items among Random, Use Current and Disable in that fixed order, joined by
    // commas; an empty string means none is checked.
    QString marks() {
        QStringList marked;
        for (const char* name : {"mRandom", "mUseCurrent", "mDisable"})
            if (item(QLatin1String(name))->isChecked())
                marked << QLatin1String(name);
        return marked.join(QLatin1Char(','));
    }
    // Starts as the load sequence would with these settings.
    void restoreWith(const QString& skinsSetting, const QString& currentSkin) {
        // Writes both keys through the engine's settings and then reruns the start-up rule, which
        // sets the marks and the current texture from them.
        engine->settings().setValue(QStringLiteral("Skins"), skinsSetting);
        engine->settings().setValue(QStringLiteral("CurrentSkin"), currentSkin);
        skins().restore();
    }
    QImage paint(const QSize& size) {
        // The fixed size sets how many tiles the grid needs, and grab then paints the whole window
        // at that size into a pixmap.
        window.setFixedSize(size);
        return window.grab().toImage();
    }
};

// The texture whose fill colour the pixel shows; 0 for black, -1 for anything else.
int textureAt(const QImage& image, QPoint point) {
    // Compares exact colours, so the white marker, the magenta beyond a tile or any blended pixel
    // gives -1; callers pick points away from the 2x2 marker at each tile corner.
    const QColor colour = image.pixelColor(point);
    if (colour == QColor(Qt::black))
        return 0;
    for (int index = 1; index <= SkinSelection::TextureCount; ++index)
        if (colour == fillColour(index))
            return index;
    return -1;
}

// A stored setting, "unset" when none is stored.
QString storedSetting(const char* key) {
    // Reads the INI store directly rather than through the engine, so it shows what was written
    // under the Startup group.
    QSettings store(AppSettings::storePath(), QSettings::IniFormat);
    const QString full = QStringLiteral("Startup/") + QLatin1String(key);
    return store.contains(full) ? store.value(full).toString() : QStringLiteral("unset");
}
} // namespace

class TestSkins : public QObject {
    Q_OBJECT
private slots:
    void skinMenuAtTheEndOfSettings();
    void menuChoices_data();
    void menuChoices();
    void startupRule_data();
    void startupRule();
    void loadSequenceRestoresTheSkins_data();
    void loadSequenceRestoresTheSkins();
    void tileGrid_data();
    void tileGrid();
    void randomModeDrawsAndRemembers_data();
    void randomModeDrawsAndRemembers();
    void randomModeWithTheTimeOfDay();
    void randomModeKeepsAWindowsTextureForPartRepaints();
    void mainWindowDrawsAnewInRandomMode();
    void mainWindowWearsAChoiceAtOnce();
    void nothingDrawnShowsBlack_data();
    void nothingDrawnShowsBlack();
    void everyWindowWearsTheSkins();
    void shippedTextures();
};

// Checks that Skins is the last item of the Settings menu, that it holds Enable and Disable in
// that order, that Enable holds Random and Use Current, and that all three choices are checkable.
void TestSkins::skinMenuAtTheEndOfSettings() {
    SkinnedProgram program;
    auto* settings = program.main->findChild<QMenu*>(QStringLiteral("mSettings"));
    QCOMPARE(settings->actions().last()->objectName(), QStringLiteral("mSkinsAction"));
    QCOMPARE(settings->actions().last()->text(), QStringLiteral("Skins"));
    auto* skins = program.main->findChild<QMenu*>(QStringLiteral("mSkins"));
    QStringList items;
    for (QAction* action : skins->actions())
        items << action->objectName() + QLatin1Char('=') + action->text();
    QCOMPARE(items, (QStringList{QStringLiteral("mEnableSkinsAction=Enable"),
                                 QStringLiteral("mDisable=Disable")}));
    items.clear();
    for (QAction* action :
         program.main->findChild<QMenu*>(QStringLiteral("mEnableSkins"))->actions())
        items << action->objectName() + QLatin1Char('=') + action->text();
    QCOMPARE(items, (QStringList{QStringLiteral("mRandom=Random"),
                                 QStringLiteral("mUseCurrent=Use Current")}));
    for (const char* name : {"mRandom", "mUseCurrent", "mDisable"})
        QVERIFY(program.item(QLatin1String(name))->isCheckable());
    QCOMPARE(program.marks(), QString()); // nothing marked before the start-up rule
}

// Each row restores Skins and CurrentSkin, triggers the earlier choices, then one choice, and
// gives the marks afterwards and what that last choice stored; for example Skins False restores
// Disable, so choosing Disable again marks Random and saves Skins True.
void TestSkins::menuChoices_data() {
    QTest::addColumn<QString>("skinsBefore"); // setting "Skins" at start-up
    QTest::addColumn<QString>("currentBefore");
    QTest::addColumn<QStringList>("earlierChoices");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("skinsSaved"); // "unset" when nothing was saved
    QTest::addColumn<QString>("currentSaved");

    const QString True = QStringLiteral("True");
    const QString False = QStringLiteral("False");
    const QString unset = QStringLiteral("unset");
    QTest::newRow("Random from Disable") << False << "5" << QStringList() << "mRandom"
                                         << "mRandom" << True << unset;
    QTest::newRow("Random from Use Current") << True << "5" << QStringList() << "mRandom"
                                             << "mRandom" << True << unset;
    // Starting from Disable, the earlier Random marks it; triggering Random again leaves nothing
    // marked and writes neither key.
    QTest::newRow("Random again unmarks, saves nothing")
        << False << "5" << items({"mRandom"}) << "mRandom"
        << "" << unset << unset;
    QTest::newRow("Use Current saves the current texture")
        << True << "7" << items({"mDisable"}) << "mUseCurrent"
        << "mUseCurrent" << True << "7";
    // Skins False restores Disable without reading CurrentSkin, so the current texture is still 0
    // when Use Current is chosen, and 0 is saved instead of the stored 7.
    QTest::newRow("Use Current before any texture saves 0")
        << False << "7" << QStringList() << "mUseCurrent"
        << "mUseCurrent" << True << "0";
    QTest::newRow("Use Current again unmarks, saves nothing")
        << True << "7" << QStringList() << "mUseCurrent"
        << "" << unset << unset;
    QTest::newRow("Disable from Use Current") << True << "7" << QStringList() << "mDisable"
                                              << "mDisable" << False << unset;
    QTest::newRow("Disable from Random") << True << "7" << items({"mRandom"}) << "mDisable"
                                         << "mDisable" << False << unset;
    // The earlier Use Current unmarks the one that Skins True restored, so Disable is chosen with
    // nothing marked.
    QTest::newRow("Disable from nothing marked")
        << True << "7" << items({"mUseCurrent"}) << "mDisable"
        << "mDisable" << False << unset;
    QTest::newRow("Disable again marks Random") << False << "7" << QStringList() << "mDisable"
                                                << "mRandom" << True << unset;
}

void TestSkins::menuChoices() {
    QFETCH(QString, skinsBefore);
    QFETCH(QString, currentBefore);
    QFETCH(QStringList, earlierChoices);
    QFETCH(QString, choice);
    QFETCH(QString, marks);
    QFETCH(QString, skinsSaved);
    QFETCH(QString, currentSaved);

    SkinnedProgram program;
    program.restoreWith(skinsBefore, currentBefore);
    for (const QString& earlier : earlierChoices)
        program.item(earlier)->trigger();
    // Clearing the store here drops whatever the restore and the earlier choices saved, so the two
    // stored values show only what the last choice wrote.
    clearSettings();
    program.item(choice)->trigger();

    QCOMPARE(program.marks(), marks);
    QCOMPARE(storedSetting("Skins"), skinsSaved);
    QCOMPARE(storedSetting("CurrentSkin"), currentSaved);
}

// Rows cover an absent store, Skins other than exactly True (the comparison is case-sensitive, so
// true disables), and CurrentSkin values inside 1..28, past 28, negative or not a number, which
// all give texture 0 while still marking Use Current.
void TestSkins::startupRule_data() {
    QTest::addColumn<QString>("skins");
    QTest::addColumn<QString>("currentSkin"); // "unset": not stored
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("index");
    QTest::newRow("first start") << "unset"
                                 << "unset"
                                 << "mDisable" << 0;
    QTest::newRow("disabled: CurrentSkin not read") << "False"
                                                    << "9"
                                                    << "mDisable" << 0;
    QTest::newRow("only True enables") << "true"
                                       << "9"
                                       << "mDisable" << 0;
    QTest::newRow("enabled") << "True"
                             << "9"
                             << "mUseCurrent" << 9;
    QTest::newRow("enabled, no CurrentSkin") << "True"
                                             << "unset"
                                             << "mUseCurrent" << 0;
    QTest::newRow("last texture") << "True"
                                  << "28"
                                  << "mUseCurrent" << 28;
    QTest::newRow("beyond the textures") << "True"
                                         << "29"
                                         << "mUseCurrent" << 0;
    QTest::newRow("negative") << "True"
                              << "-1"
                              << "mUseCurrent" << 0;
    QTest::newRow("not a number") << "True"
                                  << "x3"
                                  << "mUseCurrent" << 0;
}

void TestSkins::startupRule() {
    QFETCH(QString, skins);
    QFETCH(QString, currentSkin);
    QFETCH(QString, marks);
    QFETCH(int, index);

    SkinnedProgram program;
    // Keys marked unset are left out of the store entirely rather than written empty.
    if (skins != QLatin1String("unset"))
        program.engine->settings().setValue(QStringLiteral("Skins"), skins);
    if (currentSkin != QLatin1String("unset"))
        program.engine->settings().setValue(QStringLiteral("CurrentSkin"), currentSkin);
    program.skins().restore();

    QCOMPARE(program.marks(), marks);
    QCOMPARE(program.skins().CurrentSkinIndex(), index);
    // The point 10,10 lies off the marker, so it shows the fill of the current texture, or black
    // when the index is 0 and nothing is drawn.
    QCOMPARE(textureAt(program.paint(QSize(50, 50)), QPoint(10, 10)), index);
}

void TestSkins::loadSequenceRestoresTheSkins_data() {
    QTest::addColumn<QString>("currentSkin");
    QTest::addColumn<int>("index");
    QTest::newRow("a texture") << "12" << 12;
    QTest::newRow("damaged: no texture, the start goes on") << "x3" << 0;
}

// Runs the whole load sequence with a share folder holding the six templates, a loopback address
// and a free port, so it reaches the skin restore; a damaged CurrentSkin still gives Loaded with
// Use Current marked and texture 0.
void TestSkins::loadSequenceRestoresTheSkins() {
    QFETCH(QString, currentSkin);
    QFETCH(int, index);

    clearSettings();
    TempProgramFolder program;
    TempFolder share;
    for (const char* name :
         {"files.htm", "files_blank.htm", "index.htm", "notfound.htm", "full.htm", "help.htm"})
        QFile::copy(program.file(QLatin1String(name)), share.file(QLatin1String(name)));
    ScriptedInteraction ui;
    ServerParts parts(program.path(), ui);
    ServerEngine& engine = parts.engine;
    AppSettings& settings = engine.settings();
    settings.setValue(QStringLiteral("dir"), share.path());
    settings.setValue(QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("Port"), QString::number(freeTcpPort()));
    settings.setValue(QStringLiteral("Skins"), QStringLiteral("True"));
    settings.setValue(QStringLiteral("CurrentSkin"), currentSkin);
    engine.logs().open();
    ScriptedStartupWindows windows;
    ServerWindows programWindows(parts);

    QCOMPARE(parts.load(windows, &programWindows), LoadResult::Loaded);
    QCOMPARE(programWindows.skins().mode(), Mode::UseCurrent);
    QCOMPARE(programWindows.skins().CurrentSkinIndex(), index);
}

// Window sizes cover a single tile, partial tiles on the right and bottom, exact multiples of 96,
// a width under one tile, and the 150x120 texture 11.
void TestSkins::tileGrid_data() {
    QTest::addColumn<int>("texture");
    QTest::addColumn<QSize>("window");
    QTest::newRow("one tile") << 3 << QSize(96, 96);
    QTest::newRow("part tiles at the edges") << 3 << QSize(200, 150);
    QTest::newRow("exact multiple") << 20 << QSize(192, 288);
    QTest::newRow("narrower than a tile") << 28 << QSize(40, 250);
    QTest::newRow("picture larger than a tile") << kLargeTexture << QSize(300, 230);
}

void TestSkins::tileGrid() {
    QFETCH(int, texture);
    QFETCH(QSize, window);

    SkinnedProgram program;
    program.restoreWith(QStringLiteral("True"), QString::number(texture));
    const QImage image = program.paint(window);
    QCOMPARE(image.size(), window);

    // Tile origins are every multiple of 96 inside the window; for 200x150 that is x 0, 96, 192 by
    // y 0, 96, six corners, and for 40x250 just x 0 by y 0, 96, 192.
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x < window.width(); x += 96)
        for (int y = 0; y < window.height(); y += 96)
            expected.insert({x, y});
    // Every pixel is the texture's own colour or a tile corner's marker: nothing is left black,
    // and what a larger picture has beyond a tile is covered by the next tile.
    std::set<std::pair<int, int>> corners;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour == kMarker) {
                // A marker pixel counts as a corner only when the pixels to its left and above are
                // not marker, so each 2x2 marker, even one clipped to a single pixel at an edge,
                // adds one origin.
                const bool left = x == 0 || image.pixelColor(x - 1, y) != kMarker;
                const bool top = y == 0 || image.pixelColor(x, y - 1) != kMarker;
                if (left && top)
                    corners.insert({x, y});
            } else if (colour != fillColour(texture)) {
                QFAIL(qPrintable(
                    QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(colour.name())));
            }
        }
    // The found corners equal the expected origins only if each tile starts exactly on the
    // 96-pixel grid and no extra tile is drawn.
    QCOMPARE(corners, expected);
}

void TestSkins::randomModeDrawsAndRemembers_data() {
    QTest::addColumn<double>("draw");
    QTest::addColumn<int>("texture");
    // k = r * 27 + 1 rounded: the first and last textures have half the range of the others.
    QTest::newRow("lowest") << 0.0 << 1;
    QTest::newRow("last of 1") << 0.0185 << 1;
    QTest::newRow("first of 2") << 0.0186 << 2;
    QTest::newRow("middle") << 0.5 << 15;
    QTest::newRow("last of 27") << 0.9814 << 27;
    QTest::newRow("first of 28") << 0.9815 << 28;
    QTest::newRow("highest") << 0.99999 << 28;
}

void TestSkins::randomModeDrawsAndRemembers() {
    QFETCH(double, draw);
    QFETCH(int, texture);

    SkinnedProgram program;
    // Skins False restores Disable; Random is then chosen, and the draw is replaced afterwards so
    // the next paint uses the fixed value.
    program.restoreWith(QStringLiteral("False"), QStringLiteral("0"));
    program.item(QStringLiteral("mRandom"))->trigger();
    program.skins().setRandomDraw([draw] { return draw; });
    // The paint draws the texture and CurrentSkinIndex reports the same one, which Use Current
    // then keeps.
    QCOMPARE(textureAt(program.paint(QSize(60, 60)), QPoint(30, 30)), texture);
    QCOMPARE(program.skins().CurrentSkinIndex(), texture);

    // "Use Current" keeps the last drawn texture and saves it; later draws change nothing.
    program.item(QStringLiteral("mUseCurrent"))->trigger();
    QCOMPARE(program.engine->settings().value(QStringLiteral("CurrentSkin")),
             QString::number(texture));
    // The replacement draw always points elsewhere: 0.48 gives 0.48*27+1 = 13.96, texture 14, and
    // 0.9 gives 25.3, texture 25, so a kept texture of 14 is checked against 25 and any other
    // against 14.
    program.skins().setRandomDraw([texture] { return texture == 14 ? 0.9 : 0.48; });
    QCOMPARE(textureAt(program.paint(QSize(70, 70)), QPoint(30, 30)), texture);
}

void TestSkins::randomModeWithTheTimeOfDay() {
    SkinnedProgram program;
    // With the draw left as the program sets it, each of twenty paints at a new width must show a
    // texture in 1..28 that matches CurrentSkinIndex.
    program.item(QStringLiteral("mRandom"))->trigger();
    for (int paint = 0; paint < 20; ++paint) {
        const int drawn = textureAt(program.paint(QSize(50 + paint, 50)), QPoint(10, 10));
        QVERIFY2(drawn >= 1 && drawn <= SkinSelection::TextureCount,
                 qPrintable(QString::number(drawn)));
        QCOMPARE(program.skins().CurrentSkinIndex(), drawn);
    }
}

void TestSkins::randomModeKeepsAWindowsTextureForPartRepaints() {
    SkinnedProgram program;
    program.item(QStringLiteral("mRandom"))->trigger();
    program.window.setFixedSize(100, 100);
    QImage image(100, 100, QImage::Format_RGB32);
    program.skins().setRandomDraw([] { return 0.0; }); // texture 1
    program.window.render(&image);
    QCOMPARE(textureAt(image, QPoint(50, 50)), 1);

    // A label's new text or a hovered button repaints a part: no patch of another texture.
    program.skins().setRandomDraw([] { return 0.5; }); // texture 15
    // Filling red first means a part render that drew nothing would read -1 at 50,50, since red
    // matches no fill colour.
    image.fill(Qt::red);
    // Only the 20x20 region at 40,40 is rendered: it must show texture 1 again though the draw now
    // gives 15, and the current index stays 1.
    program.window.render(&image, QPoint(40, 40), QRegion(40, 40, 20, 20));
    QCOMPARE(textureAt(image, QPoint(50, 50)), 1);
    QCOMPARE(program.skins().CurrentSkinIndex(), 1);

    // A full render draws anew and picks up texture 15.
    program.window.render(&image);
    QCOMPARE(textureAt(image, QPoint(50, 50)), 15);
    QCOMPARE(program.skins().CurrentSkinIndex(), 15);
}

void TestSkins::mainWindowDrawsAnewInRandomMode() {
    // The program's own main window, on screen: what the user sees is read back from the
    // window's painted image, not from a rendering of the widget.
    clearSettings();
    TempFolder program;
    writeTestTextures(program.path());
    ScriptedInteraction ui;
    ServerParts parts(program.path(), ui);
    ServerEngine& engine = parts.engine;
    ServerWindows windows(parts);
    frmMain& window = windows.main();
    window.findChild<QAction*>(QStringLiteral("mRandom"))->trigger();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* client = window.centralWidget();
    // Point 3,3 of the central widget, mapped to window coordinates, so the grabbed window image
    // is read where only the background shows.
    const QPoint bare = client->mapTo(&window, QPoint(3, 3)); // no control there
    const auto shown = [&] {
        return textureAt(QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage(),
                         bare);
    };

    int expected = 1;
    // Draws 0.0, 0.5, 0.9815 and 0.25 give textures 1, 15, 28 and 8 (0.25*27+1 = 7.75); each
    // forced repaint of the client area must show the new one.
    for (const double draw : {0.0, 0.5, 0.9815, 0.25}) {
        windows.skins().setRandomDraw([draw] { return draw; });
        // repaint paints synchronously rather than scheduling an update, so the grab that follows
        // reads the new paint.
        client->repaint();
        expected = SkinSelection::textureForDraw(draw);
        QCOMPARE(shown(), expected);
    }
    // A counter's new text repaints only its label: the client area keeps its texture.
    windows.skins().setRandomDraw([] { return 0.7; });
    // processEvents lets the label take the new count before it alone is repainted; the background
    // must still show the texture from draw 0.25 though the draw now gives 0.7*27+1 = 19.9,
    // texture 20.
    engine.counters().setHitCount(123456);
    QCoreApplication::processEvents();
    client->findChild<QWidget*>(QStringLiteral("Label2"))->repaint();
    QCOMPARE(shown(), expected);
    // The strip coming into view (the window grows) draws it anew.
    window.findChild<QAction*>(QStringLiteral("mToolbar"))->trigger();
    // QTRY_COMPARE retries because the window grows and repaints through the event loop.
    QTRY_COMPARE(shown(), SkinSelection::textureForDraw(0.7));
}

void TestSkins::mainWindowWearsAChoiceAtOnce() {
    // The main window is open and black when the skins are enabled: it shows the texture at
    // once, without being uncovered or resized, and around the counter pictures too.
    clearSettings();
    TempFolder program;
    writeTestTextures(program.path());
    // The counter pictures are loaded from icons in the program folder, so four icons are copied
    // there from the data folder; a failed copy stops the test.
    QDir().mkpath(program.file(QStringLiteral("icons")));
    for (const char* name : {"reset-connections", "reset-downloads", "reset-uploads", "minimize"}) {
        const QString file = QStringLiteral("icons/%1.png").arg(QLatin1String(name));
        QVERIFY(QFile::copy(QStringLiteral(TAVLO_DATA_DIR "/") + file, program.file(file)));
    }
    ScriptedInteraction ui;
    ServerParts parts(program.path(), ui);
    ServerWindows windows(parts);
    frmMain& window = windows.main();
    // With settings cleared the restore chooses Disable, so the bare spot first reads black,
    // texture 0.
    windows.skins().restore(); // "Disable", as at a first start
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* client = window.centralWidget();
    const QPoint bare = client->mapTo(&window, QPoint(3, 3));
    const auto shownAt = [&](QPoint spot) {
        return textureAt(QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage(),
                         spot);
    };
    QTRY_COMPARE(shownAt(bare), 0);

    // The draw is fixed before Random is chosen, so the first paint after the choice uses 0.5,
    // texture 15.
    windows.skins().setRandomDraw([] { return 0.5; });
    window.findChild<QAction*>(QStringLiteral("mRandom"))->trigger();
    const int texture = SkinSelection::textureForDraw(0.5);
    QTRY_COMPARE(shownAt(bare), texture);
    // A counter picture's corners are transparent: the texture shows there. The strip is below
    // the window's edge until it is brought into view.
    window.findChild<QAction*>(QStringLiteral("mToolbar"))->trigger();
    // Each counter label must hold a pixmap; its point 2,2 lies in a transparent corner, so it
    // reads the window's texture once the label is inside the window's rect.
    for (const char* name : {"Image1", "Image2", "Image3", "Image4"}) {
        auto* image = client->findChild<QLabel*>(QLatin1String(name));
        QVERIFY(image && !image->pixmap().isNull());
        const QPoint corner = image->mapTo(&window, QPoint(2, 2));
        QTRY_VERIFY2(window.rect().contains(corner), name);
        QTRY_COMPARE(shownAt(corner), texture);
    }

    // Disable returns the bare spot to black.
    window.findChild<QAction*>(QStringLiteral("mDisable"))->trigger();
    QTRY_COMPARE(shownAt(bare), 0);
}

// Rows give four ways to draw nothing: Skins False, Use Current unmarked by choosing it again,
// Random chosen twice so it ends unmarked, and a CurrentSkin of 6 whose file was not written.
void TestSkins::nothingDrawnShowsBlack_data() {
    QTest::addColumn<QString>("skins");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<int>("missingTexture");
    QTest::newRow("disabled") << "False" << QStringList() << 0;
    QTest::newRow("Use Current unmarked") << "True" << items({"mUseCurrent"}) << 0;
    QTest::newRow("Random unmarked") << "True" << items({"mRandom", "mRandom"}) << 0;
    QTest::newRow("texture file missing") << "True" << QStringList() << 6;
}

void TestSkins::nothingDrawnShowsBlack() {
    QFETCH(QString, skins);
    QFETCH(QStringList, choices);
    QFETCH(int, missingTexture);

    // CurrentSkin is 6 in every row; only the last row leaves file 6 unwritten.
    SkinnedProgram program(missingTexture);
    program.restoreWith(skins, QStringLiteral("6"));
    for (const QString& choice : choices)
        program.item(choice)->trigger();
    const QImage image = program.paint(QSize(120, 100));
    // Two opposite corners and the centre must all be pure black.
    for (const QPoint point : {QPoint(0, 0), QPoint(60, 50), QPoint(119, 99)})
        QCOMPARE(image.pixelColor(point), QColor(Qt::black));
}

void TestSkins::everyWindowWearsTheSkins() {
    // Uses the serving fixture's server parts, writes the textures into its program folder and
    // builds the program windows over it.
    serving::Server server;
    writeTestTextures(server.program.path());
    ServerWindows programWindows(*server.parts);
    frmMain* main = &programWindows.main();
    // Upload/Download asks the directory for its list once shown: a loopback port nobody
    // listens on.
    server.parts->peers.directory().setDirectoryServerAddress(
        QStringLiteral("127.0.0.1:%1").arg(freeTcpPort()));
    WidgetStartupWindows startupWindows(server.ui, server.share.path(), programWindows.textures());

    // What a window shows at a spot of its client area where it has no control.
    const auto shownAt = [](QWidget* window) {
        auto* framed = qobject_cast<QMainWindow*>(window);
        QWidget* client = framed ? framed->centralWidget() : window;
        const QPoint spot(3, 3);
        if (client->childAt(spot))
            return -2;
        return textureAt(window->grab().toImage(), client->mapTo(window, spot));
    };
    // Opens the windows behind eight menu items and the Command3 button, then collects the visible
    // top-level widgets whose names start with frm, leaving out the main window.
    const auto openWindows = [&] {
        for (const char* item :
             {"mActiveConnections", "mBanIPAddresses", "mServerLog", "mDownloadLog",
              "mHideFileTypes", "mShareFolder", "mUpload", "mConnectPhone"})
            main->findChild<QAction*>(QLatin1String(item))->trigger();
        main->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
        QList<QWidget*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget != main &&
                widget->objectName().startsWith(QLatin1String("frm")))
                windows << widget;
        return windows;
    };
    // What a first-run window shows while the start-up waits for it.
    const auto startupWindowShows = [&](const char* name, const std::function<void()>& wait) {
        // Stays -3 when no visible window of that name appeared.
        int shown = -3;
        // Queued before wait starts, the timer fires inside the loop the start-up window runs,
        // reads the window if it is shown and closes it so the wait returns.
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String(name) && widget->isVisible()) {
                    shown = shownAt(widget);
                    widget->close();
                }
        });
        wait();
        return shown;
    };

    // Texture 0 stores an empty Skins, which is not True, so every window must show black; 17
    // stores True and every window must show texture 17.
    for (const int texture : {0, 17}) {
        server.engine->settings().setValue(QStringLiteral("Skins"),
                                           texture ? QStringLiteral("True") : QString());
        server.engine->settings().setValue(QStringLiteral("CurrentSkin"), QString::number(texture));
        programWindows.skins().restore();
        const QList<QWidget*> windows = openWindows();
        QStringList names;
        for (QWidget* window : windows) {
            names << window->objectName();
            QVERIFY2(shownAt(window) == texture, qPrintable(window->objectName()));
        }
        names.sort();
        // The sorted names must be exactly these nine, so no window is missing or extra.
        QCOMPARE(names, items({"frmActiveConnections", "frmBanIP", "frmConnectPhone",
                               "frmDirectory", "frmDownloadLog", "frmHideFileTypes",
                               "frmSelectFile", "frmServerLog", "frmUpload"}));
        // Closed before the start-up windows open, so only those are visible when
        // startupWindowShows looks.
        for (QWidget* window : windows)
            window->close();
        QCOMPARE(startupWindowShows("frmEula",
                                    [&] { startupWindows.showLicence(QStringLiteral("Terms")); }),
                 texture);
        QCOMPARE(startupWindowShows("frmDirectory", [&] { startupWindows.chooseShareFolder(); }),
                 texture);
    }
}

void TestSkins::shippedTextures() {
    // Pictures listed here are larger than a tile with these sizes; every other index must be
    // 96x96.
    const QMap<int, QSize> larger{{11, {160, 114}}, {12, {160, 114}}, {13, {160, 114}},
                                  {14, {144, 144}}, {16, {158, 236}}, {20, {172, 152}},
                                  {25, {204, 118}}, {26, {383, 186}}, {28, {200, 170}}};
    // Indexes 11, 12, 13 and 28 are GIF files and the rest JPEG; names are two-digit, so index 5
    // is skin05.jpg and 11 is skin11.gif.
    const QSet<int> gif{11, 12, 13, 28};
    for (int index = 1; index <= SkinSelection::TextureCount; ++index) {
        const QString name = QStringLiteral("skin%1.%2")
                                 .arg(index, 2, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(gif.contains(index) ? "gif" : "jpg"));
        QImageReader reader(QStringLiteral(TAVLO_DATA_DIR "/skins/") + name);
        // The format is decided from the bytes, so a file whose extension and content disagree
        // fails the format check.
        reader.setDecideFormatFromContent(true);
        QVERIFY2(reader.canRead(), qPrintable(name));
        QCOMPARE(reader.format(), QByteArray(gif.contains(index) ? "gif" : "jpeg"));
        QCOMPARE(reader.size(), larger.value(index, QSize(96, 96)));
    }
}

TAVLO_TEST_MAIN(TestSkins)
#include "test_skins.moc"
