// Window placement record: comma-separated integers, first the visibility
// (1 or 0), then 1 for a maximised window, or 0 followed by left, top, width
// and height. A visible maximised window is "1,1"; a normal one at (203,190)
// of 676 x 400 is "1,0,203,190,676,400".
#pragma once

#include <QList>
#include <QRect>
#include <QSettings>
#include <QString>

class QWidget;

namespace ovl {

struct TFormPlacement {
    // How many integers could be read, in the order below.
    int Count = 0;
    int Visible = 0;
    int Maximised = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    // Reads the integers in order and stops at the first unreadable one;
    // Count says how far it got. Coordinates are clamped to +-1,000,000 so
    // that later arithmetic cannot overflow.
    static TFormPlacement Parse(const QString& record);
    static QString Format(bool visible, bool maximised, const QRect& geometry);
};

// Moves and shrinks `wanted` so that it lies wholly on one of the screens'
// available areas: the one it overlaps most, else the first (primary).
// A window restored from another monitor layout is never lost off-screen.
QRect FitOntoScreens(const QRect& wanted, const QList<QRect>& screens);

// Position (frame origin) and size (client area) of `window`, as a record
// under "1.0/<subkey>/<name>", and Qt's own geometry record (which knows the
// window manager's frame) under "<name>Geometry".
bool SaveFormPosition(const QWidget* window, QSettings& s, const QString& subkey, const QString& name,
                      bool allowMaximised);

// Applies the saved geometry record (else the plain record) and shows the
// window, always on a visible screen with its title bar reachable.
// Returns false when no record exists (the window is then simply shown).
bool RestoreFormPosition(QWidget* window, QSettings& s, const QString& subkey, const QString& name,
                         bool allowMaximised);

// Moves a shown window whose frame (title bar) lies above or off every
// screen's available area back onto the nearest one.
void KeepTitleBarReachable(QWidget* window);

// Restores a minimised window and brings it to the front, as a hand-over
// from a second instance asks. The window manager may still only flash it.
void RaiseWindow(QWidget* window);

}  // namespace ovl
