#include "MainWindowPanels.h"

void MainWindowPanels::toggleToolbar(bool checked) {
    if (checked != toolbarShown_)
        showToolbar(checked);
}

void MainWindowPanels::toggleFileList(bool checked) {
    if (checked != fileListShown_)
        showFileList(checked);
}

void MainWindowPanels::mouseMoved(int x, int y, bool toolbarChecked, bool fileListChecked) {
    if (!toolbarChecked) {
        if (y > ToolbarLine && !toolbarShown_)
            showToolbar(true);
        else if (y < ToolbarLine && toolbarShown_)
            showToolbar(false);
    }
    if (!fileListChecked) {
        if (x > FileListLine && !fileListShown_)
            showFileList(true);
        else if (x < FileListLine && fileListShown_)
            showFileList(false);
    }
}

void MainWindowPanels::showToolbar(bool shown) {
    toolbarShown_ = shown;
    clientSize_.rheight() += shown ? ToolbarStep : -ToolbarStep;
}

void MainWindowPanels::showFileList(bool shown) {
    fileListShown_ = shown;
    clientSize_.rwidth() += shown ? FileListStep : -FileListStep;
}
