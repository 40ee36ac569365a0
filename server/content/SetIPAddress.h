#pragma once

// "Set IP Address": asks for the address the generated pages carry, then rebuilds them.
//
//   SetIPAddress(engine);   // from the menu item; failures reach the caller

class ServerEngine;

// True when the address was changed; false when the user kept the current one or the program
// began ending before an address was given.
bool SetIPAddress(ServerEngine& engine);

namespace SetIPTexts {
inline constexpr char Prompt[] = "Enter your IP address";
inline constexpr char KeepCurrent[] =
    "You did not enter an IP, would you like to continue using the current IP?";
inline constexpr char Changed[] = "IP address successfully changed.";
} // namespace SetIPTexts
