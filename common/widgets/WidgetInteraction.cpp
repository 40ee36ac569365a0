#include "WidgetInteraction.h"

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

void WidgetInteraction::message(const QString& text, Icon icon, const QString& title) {
    QMessageBox box(boxIcon(icon), titleOr(title), text, QMessageBox::Ok, parent_);
    box.exec();
}

void WidgetInteraction::notice(const QString& text, Icon icon) {
    if (QMessageBox* open = notices_.value(text)) {
        open->raise();
        return;
    }
    auto* box = new QMessageBox(boxIcon(icon), titleOr({}), text, QMessageBox::Ok, parent_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    notices_.insert(text, box);
    box->show();
}

bool WidgetInteraction::askYesNo(const QString& text, const QString& title) {
    return QMessageBox::question(parent_, titleOr(title), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString WidgetInteraction::inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_, titleOr(title), prompt, QLineEdit::Normal, defaultText, &ok);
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
