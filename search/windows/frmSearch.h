#pragma once

#include "SearchDisplay.h"
#include "SearchRun.h"

#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPushButton;
class UserInteraction;

// The search tool's window "Search": the search text, the "Search" button, the directory server
// asked, the status line and the number of matches, and the File menu ("Main Server IP",
// "Help"). The run itself is SearchRun; the window shows what it reports.
//
// Closing the window during a run stops the run and marks the program as ending; the window
// says so with closed() and is released by its owner once the run has returned.
class frmSearch : public QMainWindow, public SearchDisplay {
    Q_OBJECT
public:
    frmSearch(const ProgramFolders& folders, UserInteraction& ui, QWidget* parent = nullptr);

    SearchRun& run() { return run_; }

    // "Main Server IP": asks until it gets an answer (or the program ends).
    void MainServerIP();
    // "Help": the shipped help.htm in the browser.
    void Help();

    // SearchDisplay
    void setStatus(const QString& text) override;
    void setMatches(const QString& text) override;
    void setSearchEnabled(bool enabled) override;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setServerText(const QString& address);
    void buildControls();
    void buildMenu();
    void showSearchServer();

    ProgramFolders folders_;
    UserInteraction& ui_;
    SearchRun run_;
    QLineEdit* queryEdit_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QLabel* serverLabel_ = nullptr;
    QLabel* matchesLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};
