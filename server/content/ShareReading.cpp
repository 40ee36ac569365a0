#include "ShareReading.h"

#include "FolderListing.h"
#include "clsWebFiles.h"
#include "clsWebPages.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <exception>

ShareReading::ShareReading(QString shareFolder, QString address, const FileTypes& fileTypes)
    : folder(std::move(shareFolder)), localIP(std::move(address)), types(fileTypes) {}

ShareReading::~ShareReading() {
    if (!pageFile_.isEmpty())
        QFile::remove(pageFile_);
}

void ShareReading::run() {
    try {
        listing = std::make_shared<const ShareListing>(folder);
        pages = std::make_unique<clsWebPages>();
        hasPages = pages->Load(folder, listing);
        files = std::make_unique<clsWebFiles>(localIP);
        const QByteArray page = files->Take(folder, types, listing);
        // Hidden, so no listing ever offers it; beside files.htm, so the rename is atomic.
        QTemporaryFile out(folder + QStringLiteral("/.tavlo-page-XXXXXX"));
        if (!out.open() || out.write(page) != page.size() || !out.flush()) {
            error = QStringLiteral("cannot write into ") + folder + QStringLiteral(": ") +
                    out.errorString();
            return;
        }
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::ReadOther);
        out.setAutoRemove(false);
        pageFile_ = out.fileName();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
}

bool ShareReading::publishPage() {
    if (pageFile_.isEmpty())
        return false;
    const QString target = folder + QStringLiteral("/files.htm");
    if (std::rename(QFile::encodeName(pageFile_).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        error = QStringLiteral("cannot replace ") + target;
        return false;
    }
    pageFile_.clear();
    return true;
}
