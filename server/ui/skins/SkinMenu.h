#pragma once

class QMenu;
class SkinSelection;

// Fills the main window's (empty) "Skins" submenu (mSkins): "Enable" > "Random", "Use Current",
// and "Disable", whose check marks follow the skin selection.
void InstallSkinMenu(QMenu* skinsMenu, SkinSelection& skins);
