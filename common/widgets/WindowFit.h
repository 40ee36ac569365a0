#pragma once

class QWidget;

// Windows are laid out at design places in twips. Where the platform's font runs wider than
// the design, a window grows instead of cutting or piling up its controls: buttons standing
// side by side that came to overlap move apart, and the client area grows so that every
// control keeps a small margin on the right and at the bottom, and the window's title shows
// whole. A fixed-size window stays fixed, at its new size.
// Call it once the window's controls are placed.
void FitWindowToFont(QWidget* client);

// The width a title bar needs to show the window's title whole beside its buttons.
int TitleBarWidth(const QWidget* window);
