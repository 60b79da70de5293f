// What an overview window needs from the window that holds it, and nothing
// more: the overview never sees the frame itself. Everything else it tells
// through its signals.
#pragma once

#include <QList>

class QAction;

namespace ovl {

class TMDIChild;

class IOverviewHost {
public:
    virtual ~IOverviewHost() = default;
    // Saves the overview's font (Save As for a font without a file); false
    // when cancelled or failed. Asked by the close question's Yes.
    virtual bool SaveOverview(TMDIChild* overview) = 0;
    // True while `overview` is the active child window.
    virtual bool IsActiveOverview(const TMDIChild* overview) const = 0;
    // The shared commands of the popup menu, in order; nullptr is a separator.
    virtual QList<QAction*> PopupCommands() const = 0;
    // True when a glyph can be opened for editing.
    virtual bool CanEditGlyphs() const = 0;
};

}  // namespace ovl
