#pragma once

#include "UserInteraction.h"

#include <QHash>
#include <QPointer>

class QMessageBox;
class QWidget;

// The user-interaction port realised with message boxes, input boxes and the desktop services.
// A box belongs to the window the user works in (the active one, or the one that asked last
// while none is), so that it never pulls another window in front of it; the parent widget
// serves when no window of the program asks.
class WidgetInteraction : public UserInteraction {
public:
    explicit WidgetInteraction(QWidget* parent = nullptr) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    // Title of the boxes that name none: the program's name.
    void setDefaultTitle(const QString& title) { defaultTitle_ = title; }

    void message(const QString& text, Icon icon = Icon::None, const QString& title = {}) override;
    void notice(const QString& text, Icon icon = Icon::None) override;
    bool askYesNo(const QString& text, const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& title = {},
                     const QString& defaultText = {}) override;
    bool openDocument(const QString& pathOrUrl) override;
    bool startProcess(const QString& program, const QStringList& arguments = {}) override;

private:
    QString titleOr(const QString& title) const { return title.isEmpty() ? defaultTitle_ : title; }
    QWidget* askingWindow();

    QPointer<QWidget> parent_;
    QPointer<QWidget> lastAsking_;
    QString defaultTitle_ = QStringLiteral("Tavlo_WebServer");
    QHash<QString, QPointer<QMessageBox>> notices_; // open notices by text
};
