#pragma once

#include "StartupWindows.h"

#include <QQueue>
#include <QStringList>

#include <functional>
#include <stdexcept>

// The first-run windows as a test scripts them: the licence answer, the folders the dialog
// returns in turn, and a record of what was shown.
class ScriptedStartupWindows : public StartupWindows {
public:
    bool acceptLicence = true;
    QQueue<std::optional<QString>> folders;
    // Runs each time the folder dialog is shown, before it answers.
    std::function<void()> onFolderDialog;

    QStringList calls; // "licence", "folder"
    QString agreementShown;

    bool showLicence(const QString& agreementText) override {
        calls << QStringLiteral("licence");
        agreementShown = agreementText;
        return acceptLicence;
    }
    std::optional<QString> chooseShareFolder() override {
        calls << QStringLiteral("folder");
        if (onFolderDialog)
            onFolderDialog();
        if (folders.isEmpty()) {
            // A sequence that keeps asking must not hang the test.
            if (calls.count(QStringLiteral("folder")) > 20)
                throw std::runtime_error("folder dialog asked too often");
            return std::nullopt;
        }
        return folders.dequeue();
    }
};
