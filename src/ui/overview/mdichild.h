// The overview window of one font: every glyph in a grid of equal cells,
// selection with the mouse, the popup menu and the close question. It owns
// the font document while it is open.
#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

#include "common/window_tag.h"
#include "overview/cell_painter.h"
#include "overview/glyph_captions.h"
#include "overview/overview_layout.h"

class QMenu;
class QAction;

namespace ovl {

class IOverviewHost;
class TFTfont;

class TMDIChild : public QAbstractScrollArea {
    Q_OBJECT
public:
    // `host` may be null (a window on its own, as in some tests).
    TMDIChild(IOverviewHost* host, TWindowTag tag, QWidget* parent = nullptr);
    ~TMDIChild() override;

    // The glyph editors of this font carry the same font number.
    TWindowTag Tag() const { return WindowTag; }

    // The glyph editors opened from this window; closing the font closes them.
    void AddGlyphEditor(QWidget* editor);
    QList<QWidget*> GlyphEditors() const;
    // Closes every glyph editor of this font; false when one refused.
    bool CloseGlyphEditors();

    // Hands the document to the window, which owns it from now on.
    void AttachDocument(std::unique_ptr<TFTfont> document);
    TFTfont* Document() const { return Doc.get(); }
    bool HasDocument() const { return HasDoc; }

    QString FileName() const { return Name; }
    // Sets the name Save writes to and the caption.
    void SetFileName(const QString& fileName, bool untitled = false);
    // A font made by New that was never saved: its name has no folder, and
    // saving it must ask where to put it.
    bool Untitled() const { return IsUntitled; }

    void LayoutGrid();
    // Re-reads the document (names, kinds, outlines) and repaints; nothing
    // while RedrawLock is above 0.
    void Redraw();
    void LockRedraw();
    void UnlockRedraw();
    int RedrawLock() const { return Lock; }

    void UpdateSelectionCommands();
    void ToggleSelection(int index);
    void SetAllSelection(bool value);
    // The glyph (id from 0) selected alone, its cell current and in view.
    void GoToGlyph(int glyphId);
    // Index (from 0) of the glyph under the last mouse event in this window,
    // -1 when none. The popup menu and the keys act on it.
    int CurrentGlyph() const { return Current; }
    void GlyphAt(int x, int y);
    QString Hint() const { return HintText; }
    // The PostScript name the overview shows for a glyph (number from 1).
    QString GlyphName(int glyphNumber) const { return Captions.Name(glyphNumber - 1); }

    const TOverviewGeometry& Geometry() const { return Grid; }
    const TCellStyle& Style() const { return CellStyle; }
    int TopRow() const;
    // The cell of a glyph index in viewport coordinates.
    QRect CellRect(int index) const;
    // Cells rendered since the last Redraw (how much work scrolling costs).
    int RenderedCells() const { return Rendered; }

    QMenu* PopupMenu() const { return Popup; }
    void UpdatePopupMenu();

signals:
    void HintChanged(const QString& hint);
    // Double-click, Enter or "&Edit": the editor of this glyph (number from 1) is wanted.
    void EditGlyphRequested(int glyphNumber);
    // Whether any glyph is selected, sent while this window is the active one.
    void SelectionChanged(bool anySelected);
    // The overview's own keys for the shared commands.
    void UndoRequested();
    void RedoRequested();
    void DeleteRequested();
    void ClearRequested();
    // The popup menu is about to show: shared commands should be brought in step.
    void PopupAboutToShow();
    // The window has closed with the font's file name (nothing to reopen
    // for a font that never had a file).
    void Closed(const QString& fileName, bool untitled);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The cells in [first, last) that meet `area` and are not drawn yet,
    // their glyphs drawn on every core, into the cache.
    void DrawNewCells(int first, int last, const QRect& area);
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    const QImage& CellImage(int index);
    void EnsureVisible(int index);
    void SelectOnly(int index);
    void BuildPopupMenu();

    IOverviewHost* Host;
    TWindowTag WindowTag;
    QList<QPointer<QWidget>> Editors;
    int Lock = 0;
    bool FirstMouseMoveSeen = false;
    bool HasDoc = false;
    std::unique_ptr<TFTfont> Doc;
    QString Name;
    bool IsUntitled = false;
    int Current = -1;
    QString HintText;

    TCellStyle CellStyle;
    TOverviewGeometry Grid;
    TGlyphCaptions Captions;
    // Rendered cells by glyph index; selection inverts a copy when painting,
    // so selecting never re-renders a glyph.
    QHash<int, QImage> Cells;
    int Rendered = 0;

    QMenu* Popup = nullptr;
    QAction* ActEdit = nullptr;
    QAction* ActSelectAll = nullptr;
    QAction* ActClearSelection = nullptr;
};

}  // namespace ovl
