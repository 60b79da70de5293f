/*
 * A fixed-size dialog with two radio buttons in one group box, Simple checked at the start. Kind
 * and SetKind turn the checked button into a glyph kind and back; the two buttons share a parent,
 * so checking one unchecks the other.
 */
#include "editor/empty_glyph_form.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/help.h"
#include "font/glyf.h"

namespace ovl {

TEmptyGlyphForm::TEmptyGlyphForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Empty glyph options"));
    auto* group = new QGroupBox(QStringLiteral(" Change empty glyph into "), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    Simple = new QRadioButton(tr("Simple glyph"), group);
    Simple->setObjectName(QStringLiteral("SimpleGlyph"));
    Composite = new QRadioButton(tr("Composite Glyph"), group);
    Composite->setObjectName(QStringLiteral("CompositeGlyph"));
    Simple->setChecked(true);
    auto* columns = new QHBoxLayout(group);
    columns->addWidget(Simple);
    columns->addWidget(Composite);

    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TEmptyGlyphForm"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Only a checked Composite button gives GlyphComposite; otherwise the result is GlyphSimple.
int16_t TEmptyGlyphForm::Kind() const { return Composite->isChecked() ? GlyphComposite : GlyphSimple; }

// Any kind other than GlyphComposite checks Simple.
void TEmptyGlyphForm::SetKind(int16_t kind) { (kind == GlyphComposite ? Composite : Simple)->setChecked(true); }

}  // namespace ovl
