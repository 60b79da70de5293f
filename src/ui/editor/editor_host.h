// What a glyph editor needs from the window that holds it: the frame's
// shared editor state (grid, bearings, guides) and telling the frame that
// menus and the zoom field should follow. The editor never sees the frame.
#pragma once

#include <QList>
#include <QString>

namespace ovl {

class TGlyphEditForm;

class IEditorHost {
public:
    virtual ~IEditorHost() = default;
    // Grid spacing in font units; negative: hidden (its size kept).
    virtual int GridDistance() const = 0;
    virtual bool ShowBearings() const = 0;
    // The guide lines shared by every editor, in font units.
    virtual const QList<int>& HorizontalGuides() const = 0;
    virtual const QList<int>& VerticalGuides() const = 0;
    // The editor's state changed (zoom, selection, history): menus, the zoom
    // field and the Transform window follow.
    virtual void EditorChanged(TGlyphEditForm* editor) = 0;
    // Text for the status bar: panel 0 the pointer's position in font
    // units, panel 1 what a drag is doing.
    virtual void SetStatusText(int panel, const QString& text) {
        (void)panel;
        (void)text;
    }
};

}  // namespace ovl
