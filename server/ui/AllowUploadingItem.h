#pragma once

class QAction;
class UploadPolicy;

// Settings > "Allow Uploading" (mAllowUploading): its check mark shows the upload policy's
// option. Checking it turns the option on (and writes the setting at once), and a change of the
// option moves the check mark.
void WireAllowUploadingItem(QAction* item, UploadPolicy& policy);
