#pragma once

#include <QHostAddress>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class ServerEngine;
class SiteContent;

// "Connect a Phone": a QR code of the server's address with the address as text under it, and
// while uploading is allowed a second one for the upload page, so a phone's camera opens them
// without typing. Follows the address and the switch while open. When the IP setting would give a
// phone dead links (a loopback address, or none of this machine's), one line says so and a button
// sets the address shown, as "Set IP Address" would.
class frmConnectPhone : public QWidget {
    Q_OBJECT
public:
    // The machine's addresses, asked at every refresh.
    using AddressSource = std::function<QList<QHostAddress>()>;
    // The address set by the button rebuilds `site`'s pages.
    frmConnectPhone(ServerEngine& engine, SiteContent& site, QWidget* parent = nullptr,
                    AddressSource machine = {});

    // The address shown (and coded) now.
    QString address() const;

private:
    void refresh();
    void useAdvisedAddress();

    ServerEngine& engine_;
    SiteContent& site_;
    AddressSource machine_;
    QString advised_;
    QLabel* adviceText_ = nullptr;
    QPushButton* adviceButton_ = nullptr;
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
inline constexpr char UseAddress[] = "Set IP Address to ";
} // namespace ConnectPhoneTexts
