#include "SiteServing.h"

#include "ServerEngine.h"
#include "content/SiteContent.h"
#include "content/clsWebFiles.h"
#include "content/clsWebPages.h"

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
