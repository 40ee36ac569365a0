#pragma once

class QMainWindow;
class ServerEngine;

// The main window's "Skins" submenu at the end of its Settings menu: "Enable" > "Random",
// "Use Current", and "Disable", whose check marks follow the engine's skin selection. The main
// window also takes the 28 textures from the program folder's skins/ here.
void InstallSkinMenu(QMainWindow* mainWindow, ServerEngine& engine);
