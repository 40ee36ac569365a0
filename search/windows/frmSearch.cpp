#include "frmSearch.h"

#include "DirectoryServer.h"
#include "MenuBuilding.h"
#include "PeerAddress.h"
#include "Twips.h"
#include "UserInteraction.h"
#include "WindowFit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

namespace {
// The captions' font: a sans-serif of 9.75 points, bold, as the layout was drawn for.
QFont captionFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, bool caption) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Top-aligned, so that a value stands on the line of its caption whatever its height.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (caption)
        label->setFont(captionFont());
    return label;
}
} // namespace

frmSearch::frmSearch(const ProgramFolders& folders, UserInteraction& ui, QWidget* parent)
    : QMainWindow(parent), folders_(folders), ui_(ui), run_(folders, ui, *this) {
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    buildControls();
    buildMenu();
    // Start-up: the directory server of the settings and an idle status line, or why the
    // setting is not used.
    showSearchServer();
    setStatus(run_.refusedSetting().isEmpty()
                  ? QStringLiteral("Ready")
                  : QLatin1String(DirectoryTexts::Refused) + run_.refusedSetting());
}

void frmSearch::buildControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(twipsSize(6855, 2400));
    setCentralWidget(client);

    QLabel* label1 = addLabel(client, "Label1", QStringLiteral("Enter Search String:"), true);
    label1->setGeometry(twipsRect(120, 120, 2175, 255));
    queryEdit_ = new QLineEdit(client);
    queryEdit_->setObjectName(QStringLiteral("Text1"));
    queryEdit_->setGeometry(twipsRect(2280, 120, 3255, 375));
    searchButton_ = new QPushButton(QStringLiteral("Search"), client);
    searchButton_->setObjectName(QStringLiteral("Command1"));
    searchButton_->setGeometry(twipsRect(5640, 120, 1095, 375));
    // Where the platform's bold font runs wider than the design, the entry field and the button
    // move right and the window grows, so that the caption stays whole.
    constexpr int kGap = 4;
    const int excess = label1->sizeHint().width() + kGap - (queryEdit_->x() - label1->x());
    if (excess > 0) {
        label1->resize(label1->sizeHint().width(), label1->height());
        queryEdit_->move(queryEdit_->x() + excess, queryEdit_->y());
        searchButton_->move(searchButton_->x() + excess, searchButton_->y());
        client->setFixedSize(client->width() + excess, client->height());
    }
    addLabel(client, "Label2", QStringLiteral("Main Server IP:"), true)
        ->setGeometry(twipsRect(120, 1080, 1695, 255));
    serverLabel_ = addLabel(client, "Label3", QString(), true);
    serverLabel_->setGeometry(twipsRect(1920, 1080, 1935, 375));
    addLabel(client, "Label6", QStringLiteral("Status:"), true)
        ->setGeometry(twipsRect(120, 1440, 855, 255));
    statusLabel_ = addLabel(client, "Label7", QString(), true);
    statusLabel_->move(twips(1920), twips(1440));
    addLabel(client, "Label4", QStringLiteral("Matches:"), true)
        ->setGeometry(twipsRect(120, 1800, 1095, 375));
    matchesLabel_ = addLabel(client, "Label5", QStringLiteral("0"), true);
    matchesLabel_->setGeometry(twipsRect(1920, 1800, 855, 375));
    // As high as their text: the layout's taller boxes reach into the line below.
    for (QLabel* label : client->findChildren<QLabel*>())
        label->resize(label->width(), label->sizeHint().height());
    QLabel* hint = addLabel(
        client, "Label8",
        QStringLiteral("You may need to refresh your browser window after each search."), false);
    hint->setGeometry(twipsRect(120, 2160, 4695, 375));
    hint->resize(std::max(hint->width(), hint->sizeHint().width()), hint->sizeHint().height());
    FitWindowToFont(client);

    connect(searchButton_, &QPushButton::clicked, this,
            [this] { run_.Search(queryEdit_->text()); });
    connect(queryEdit_, &QLineEdit::returnPressed, searchButton_, &QPushButton::click);
}

void frmSearch::buildMenu() {
    QMenu* file = NewMenu(menuBar(), "mFile", QStringLiteral("&File"));
    menuBar()->addMenu(file);
    QAction* server = AddMenuItem(file, "mMainServerIP", QStringLiteral("Main Server IP"));
    connect(server, &QAction::triggered, this, &frmSearch::MainServerIP);
    QAction* help = AddMenuItem(file, "mHelp", QStringLiteral("Help"));
    connect(help, &QAction::triggered, this, &frmSearch::Help);
}

void frmSearch::MainServerIP() {
    // Asked again until it names a server: the address goes into the URL of every run, so text
    // that is no plain host or IP (with an optional port) could make it fetch something else.
    QString answer;
    do
        answer = ui_.inputBox(QStringLiteral("Enter the IP of the main server."));
    while (!IsPeerAddress(answer) && !ui_.ending());
    if (!IsPeerAddress(answer))
        return;
    // Kept only while the program runs: every start begins with the built-in address.
    run_.setSearchServerAddress(answer);
    showSearchServer();
}

void frmSearch::showSearchServer() {
    const QString address = run_.searchServerAddress();
    setServerText(address.isEmpty() ? QStringLiteral("(local network only)") : address);
}

void frmSearch::Help() {
    ui_.openDocument(folders_.shipped(QStringLiteral("help.htm")));
}

void frmSearch::setStatus(const QString& text) {
    statusLabel_->setText(text);
    statusLabel_->adjustSize();
}

void frmSearch::setServerText(const QString& address) {
    serverLabel_->setText(address);
    serverLabel_->resize(std::max(serverLabel_->width(), serverLabel_->sizeHint().width()),
                         serverLabel_->height());
}

void frmSearch::setMatches(const QString& text) {
    matchesLabel_->setText(text);
}

void frmSearch::setSearchEnabled(bool enabled) {
    searchButton_->setEnabled(enabled);
}

void frmSearch::closeEvent(QCloseEvent* event) {
    event->accept();
    ui_.setEnding();
    run_.stop();
    emit closed();
}
