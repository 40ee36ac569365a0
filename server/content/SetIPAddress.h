#pragma once

// "Set IP Address": asks for the address the generated pages carry, then rebuilds them.
//
//   SetIPAddress(ui, share, settings, site);   // from the menu item; failures reach the caller
//   ApplyIPAddress(ui, share, settings, site, "192.0.2.9");  // an address offered elsewhere, the
//   same way on

#include <QString>

class AppSettings;
class ShareLocation;
class SiteContent;
class UserInteraction;

// True when the address was changed; false when the user kept the current one or the program
// began ending before an address was given.
bool SetIPAddress(UserInteraction& ui, ShareLocation& share, AppSettings& settings,
                  SiteContent& site);

// The address given, as "Set IP Address" takes a typed one: stored, the pages rebuilt with it,
// and the change announced. Failures reach the caller.
void ApplyIPAddress(UserInteraction& ui, ShareLocation& share, AppSettings& settings,
                    SiteContent& site, const QString& address);

namespace SetIPTexts {
inline constexpr char Prompt[] = "Enter your IP address";
inline constexpr char KeepCurrent[] =
    "You did not enter an IP, would you like to continue using the current IP?";
inline constexpr char Changed[] = "IP address successfully changed.";
} // namespace SetIPTexts
