#include "SiteServing.h"

#include "ServerEngine.h"
#include "content/SiteContent.h"
#include "content/clsWebFiles.h"
#include "content/clsWebPages.h"

#include <QFile>
#include <QFileInfo>

bool SiteServing::pageExists(const QString& name) const {
    return engine_.content().mcWebPages()->PageExists(name);
}

QByteArray SiteServing::pageText(const QString& name, const QByteArray& requestText) {
    return engine_.content().mcWebPages()->text(name, requestText);
}

QString SiteServing::offeredFilePath(const QString& name) const {
    const clsWebFiles* files = engine_.content().mcWebFiles();
    if (!files->FileExists(name))
        return {};
    return engine_.shareFile(files->DiskName(name));
}

void SiteServing::reloadShareFolder() {
    engine_.content().ReloadShareFolder();
}

std::optional<QByteArray> SiteServing::missingShareFolderPage() {
    const QString folder = engine_.shareFolder();
    if (QFileInfo(folder).isDir()) {
        missingReported_ = false;
        return std::nullopt;
    }
    if (!missingReported_) {
        missingReported_ = true;
        engine_.appendActivity(QStringLiteral("\r\nThe share folder ") + folder +
                               QStringLiteral(" can not be found."));
    }
    QFile page(engine_.folders().editableTemplate(QStringLiteral("notfound.htm")));
    if (!page.open(QIODevice::ReadOnly))
        return QByteArray();
    return page.readAll();
}
