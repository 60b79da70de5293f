// What the glyph editor's tests share: a glyph found by name and its cell
// scrolled into view, the composites built on a glyph, the stored bytes of an editor's outline, and an editor
// opened at a known size with its glyph fitted.
#pragma once

#include <QApplication>
#include <QMdiSubWindow>
#include <QRect>
#include <QScrollBar>
#include <QSize>

#include <set>

#include "app/commands/editor_commands.h"
#include "app/mainform.h"
#include "editor/glyph_edit_form.h"
#include "font/binary.h"
#include "font/glyf.h"
#include "font/glyph_records.h"
#include "overview/mdichild.h"

namespace ovl::test {

// The glyph number (from 1) of the glyph named `name`, 0 when there is none.
inline int GlyphNamed(const TMDIChild* o, const QString& name) {
    for (int g = 1; g <= o->Document()->NumGlyphs(); ++g)
        if (o->GlyphName(g) == name)
            return g;
    return 0;
}

// Scrolls the overview until glyph g's cell is in view; its place in the
// viewport.
inline QRect ScrollCellIntoView(TMDIChild* o, int g) {
    QScrollBar* bar = o->verticalScrollBar();
    for (int v = bar->minimum(); v <= bar->maximum() && !o->viewport()->rect().contains(o->CellRect(g - 1)); ++v)
        bar->setValue(v);
    return o->CellRect(g - 1);
}

// Glyph g and every composite built on it, directly or through other
// composites (glyph numbers from 1).
inline std::set<int> GlyphsBuiltOn(const TFTglyf& glyf, int g) {
    std::set<int> uses{g};
    for (bool grew = true; grew;) {
        grew = false;
        for (int k = 1; k <= glyf.Count(); ++k)
            if (const TGlyphCompositeData* c = glyf.Composite(k); c && !uses.count(k))
                for (const TGlyphComponent& part : c->components)
                    if (uses.count(int(part.glyphIndex) + 1) && uses.insert(k).second)
                        grew = true;
    }
    return uses;
}

// The editor's outline as the font stores it.
inline Bytes OutlineBytes(TGlyphEditForm* e) {
    LEWriter w;
    records::WriteOutline(*e->Outline().Outline(), w);
    return w.Data();
}

// Opens glyph g of the overview in an editor whose window is `size`, the
// glyph fitted; null when the editor does not open.
inline TGlyphEditForm* OpenFittedEditor(TOVLMainForm& form, TMDIChild* o, int g, QSize size = {640, 480}) {
    TGlyphEditForm* e = form.Editor().OpenGlyphEditor(o, g);
    if (!e)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(e->parentWidget()))
        sub->resize(size);
    QApplication::processEvents();
    e->FitGlyph();
    return e;
}

}  // namespace ovl::test
