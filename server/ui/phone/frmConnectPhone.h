#pragma once

#include <QWidget>

class QLabel;
class ServerEngine;

// "Connect a Phone": a QR code of the server's address with the address as text under it, and
// while uploading is allowed a second one for the upload page, so a phone's camera opens them
// without typing. Follows the address and the switch while open.
class frmConnectPhone : public QWidget {
    Q_OBJECT
public:
    explicit frmConnectPhone(ServerEngine& engine, QWidget* parent = nullptr);

    // The address shown (and coded) now.
    QString address() const;

private:
    void refresh();

    ServerEngine& engine_;
    QLabel* siteCode_ = nullptr;
    QLabel* siteText_ = nullptr;
    QWidget* upload_ = nullptr;
    QLabel* uploadCode_ = nullptr;
    QLabel* uploadText_ = nullptr;
    QLabel* uploadOff_ = nullptr;
};

namespace ConnectPhoneTexts {
inline constexpr char Title[] = "Connect a Phone";
inline constexpr char Site[] = "Open this server on your phone";
inline constexpr char Upload[] = "Upload from your phone";
inline constexpr char UploadOff[] = "Settings > Allow Uploading adds a code for the upload page.";
} // namespace ConnectPhoneTexts
