#include "WidgetInteraction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace {
QMessageBox::Icon boxIcon(UserInteraction::Icon icon) {
    switch (icon) {
    case UserInteraction::Icon::Information:
        return QMessageBox::Information;
    case UserInteraction::Icon::Warning:
        return QMessageBox::Warning;
    case UserInteraction::Icon::Critical:
        return QMessageBox::Critical;
    case UserInteraction::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QWidget* WidgetInteraction::askingWindow() {
    QWidget* asking = QApplication::activeModalWidget();
    if (!asking)
        asking = QApplication::activeWindow();
    // A notice goes when the user closes it, and a box on it would go with it.
    for (const QPointer<QMessageBox>& notice : notices_)
        if (asking && asking == notice)
            asking = notice->parentWidget();
    // Between two boxes (an input box closed, its question next) no window may be active yet:
    // the window that asked last goes on asking.
    if (!asking && lastAsking_ && lastAsking_->isVisible())
        asking = lastAsking_;
    if (!asking)
        return parent_;
    lastAsking_ = asking->window();
    return lastAsking_;
}

void WidgetInteraction::message(const QString& text, Icon icon, const QString& title) {
    // On the heap: the window it belongs to may go while it is open, and takes it along.
    QPointer<QMessageBox> box =
        new QMessageBox(boxIcon(icon), titleOr(title), text, QMessageBox::Ok, askingWindow());
    box->exec();
    delete box;
}

void WidgetInteraction::notice(const QString& text, Icon icon) {
    if (QMessageBox* open = notices_.value(text)) {
        open->raise();
        return;
    }
    auto* box = new QMessageBox(boxIcon(icon), titleOr({}), text, QMessageBox::Ok, askingWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    notices_.insert(text, box);
    box->show();
}

bool WidgetInteraction::askYesNo(const QString& text, const QString& title) {
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, titleOr(title), text,
                                                QMessageBox::Yes | QMessageBox::No, askingWindow());
    const bool yes = box->exec() == QMessageBox::Yes;
    delete box;
    return yes;
}

QString WidgetInteraction::inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) {
    bool ok = false;
    const QString answer = QInputDialog::getText(askingWindow(), titleOr(title), prompt,
                                                 QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : QString();
}

bool WidgetInteraction::openDocument(const QString& pathOrUrl) {
    const QUrl url = pathOrUrl.contains(QStringLiteral("://")) ? QUrl(pathOrUrl)
                                                               : QUrl::fromLocalFile(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

bool WidgetInteraction::startProcess(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}
