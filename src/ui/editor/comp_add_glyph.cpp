/*
 * Picks one glyph to add as a component, browsing glyph ids with a scroll bar, the preview's keys
 * or a search field. The model keeps a zero-based id clamped to the font's glyphs. The form
 * mirrors that id in the scroll bar and redraws through Draw. The search field and the keys go
 * through SetGlyphIndex; the bar goes straight to the model.
 */
#include "editor/comp_add_glyph.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "common/help.h"
#include "dialogs/glyph_preview.h"
#include "font/font.h"
#include "widgets/glyph_search.h"

namespace ovl {

TCompAddGlyphModel::TCompAddGlyphModel(const TFTfont& font) : Doc(font) {}

// A font without a glyf table counts as having no glyphs.
int TCompAddGlyphModel::GlyphCount() const { return Doc.HasGlyf() ? Doc.Glyf->Count() : 0; }

// With 5 glyphs, 9 becomes 4 and -3 becomes 0; with no glyphs the upper bound is 0, so the index
// stays 0.
void TCompAddGlyphModel::SetGlyphIndex(int index) { Index = std::clamp(index, 0, std::max(0, GlyphCount() - 1)); }

QString TCompAddGlyphModel::Caption() const { return QStringLiteral(" Glyph: %1 ").arg(Index); }

TCompAddGlyphForm::TCompAddGlyphForm(const TFTfont& font, QWidget* parent) : QDialog(parent), State(font) {
    setWindowTitle(tr("Add Glyph"));
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Image1 = new TGlyphPreview(233, 185, GroupBox2);
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBar1 = new QScrollBar(Qt::Vertical, GroupBox2);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setFixedHeight(185);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(TCompAddGlyphModel::kLargeChange);
    // The range 0 to count-1 matches the model's clamp; with no glyphs the bar is 0..0 and
    // disabled.
    ScrollBar1->setRange(0, std::max(0, State.GlyphCount() - 1));
    ScrollBar1->setEnabled(State.GlyphCount() > 0);
    // The picture keeps the focus: its keys move the glyph as the bar does.
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    Search = new TGlyphSearchField(font, GroupBox2);
    connect(Search, &TGlyphSearchField::GlyphFound, this, [this](int glyph) { SetGlyphIndex(glyph); });
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(Image1);
    pictureRow->addWidget(ScrollBar1);
    auto* group = new QVBoxLayout(GroupBox2);
    group->addLayout(pictureRow);
    group->addWidget(Search);

    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TCompAddGlyphForm"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox2);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
        State.SetGlyphIndex(value);
        Draw();
    });
    connect(Image1, &TGlyphPreview::KeyPressed, this, [this](int key) {
        // Keys step with the same kLargeChange as the bar's page step, so paging by key and by bar
        // moves alike.
        SetGlyphIndex(StepGlyph(State.GlyphIndex(), key, State.GlyphCount(), TCompAddGlyphModel::kLargeChange));
    });
    Draw();
    Image1->setFocus();
}

void TCompAddGlyphForm::SetGlyphIndex(int index) {
    State.SetGlyphIndex(index);
    // setValue emits valueChanged only when the value changes, and that handler draws; when the
    // bar already shows the index nothing else would redraw, hence the explicit Draw.
    if (ScrollBar1->value() != State.GlyphIndex())
        ScrollBar1->setValue(State.GlyphIndex());  // draws
    else
        Draw();
}

void TCompAddGlyphForm::Draw() {
    GroupBox2->setTitle(State.Caption());
    // The preview takes a glyph number from 1, hence index + 1; when there are no glyphs, no font
    // is passed.
    Image1->SetGlyph(State.GlyphCount() > 0 ? &State.Font() : nullptr, State.GlyphIndex() + 1);
}

}  // namespace ovl
