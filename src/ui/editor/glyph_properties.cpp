/*
 * Backs the glyph properties dialog. TGlyphProperties holds the rules and writes to the font, and
 * TGlyphPropertiesForm builds the widgets and passes each edit on to it. The name goes through the
 * post model and the codes through the mapping model, and both are pointed at the glyph at
 * construction. The horizontal metrics are written to hmtx only when OK is accepted. Every stored
 * edit goes through MarkChanged, and the form's Pending and Picked let typing, picking, Enter,
 * leaving the box and OK all end in one CommitName.
 */
#include "editor/glyph_properties.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/help.h"
#include "font/font.h"
#include "platform/messages.h"
#include "widgets/list_keys.h"
#include "widgets/spin_edit.h"

namespace ovl {

// A negative id is raised to 0, and both models are pointed at that glyph before the form queries
// anything.
TGlyphProperties::TGlyphProperties(TFTfont& font, int glyphId)
    : Doc(font), GlyphId(std::max(0, glyphId)), Names(font), Map(font) {
    Names.SetCurrent(GlyphId);
    Map.SetGlyph(GlyphId);
}

// Called only after a store has actually altered the font, so a dialog closed without edits leaves
// both flags as they were.
void TGlyphProperties::MarkChanged() {
    AnyChange = true;
    // Nothing here is undoable: an unmarked edit would be lost at closing.
    Doc.Modified = true;
}

QString TGlyphProperties::TypeText() const {
    // glyf counts glyphs from 1, so glyph id 0 is number 1; hmtx is addressed with the same shift
    // below.
    const int number = GlyphId + 1;
    // A font without glyf, or a glyph glyf does not hold, reads as empty instead of failing.
    if (!Doc.HasGlyf() || !Doc.Glyf->Valid(number))
        return QStringLiteral("Empty glyph");
    switch (Doc.Glyf->Kind(number)) {
    case GlyphSimple:
        return Doc.Glyf->IsUsedAsComponent(number) ? QStringLiteral("Simple glyph with dependancy")
                                                   : QStringLiteral("Simple glyph");
    case GlyphComposite: return QStringLiteral("Composite glyph");
    default: return QStringLiteral("Empty glyph");
    }
}

QString TGlyphProperties::CountText() const {
    const int number = GlyphId + 1;
    // An empty string for an empty or unknown glyph, so the count line under Type shows nothing.
    if (!Doc.HasGlyf() || !Doc.Glyf->Valid(number))
        return {};
    switch (Doc.Glyf->Kind(number)) {
    case GlyphSimple: return QStringLiteral("Number of contours : %1").arg(Doc.Glyf->Counts(number).contours);
    case GlyphComposite: return QStringLiteral("Number of glyphs : %1").arg(Doc.Glyf->ComponentCount(number));
    default: return {};
    }
}

TGlyphBox TGlyphProperties::Box() const { return Doc.HasGlyf() ? Doc.Glyf->GlyphBox(GlyphId + 1) : TGlyphBox{}; }

bool TGlyphProperties::NameEditable() const { return Names.Editable(); }

QString TGlyphProperties::NameNote() const { return Names.Note(); }

QString TGlyphProperties::StoredName() const { return Names.StoredName(); }

int TGlyphProperties::StoredIndex() const { return Names.StoredIndex(); }

QString TGlyphProperties::Caption() const { return QStringLiteral("Properties [%1]").arg(StoredName()); }

TPostModel::TCommit TGlyphProperties::CommitName(const QString& text, int picked) {
    // Only a Stored result marks a change; any other result is passed on for the form to act on.
    const TPostModel::TCommit r = Names.Commit(text, picked);
    if (r == TPostModel::Stored)
        MarkChanged();
    return r;
}

bool TGlyphProperties::HasMetrics() const {
    // GlyphId is 0-based here, so an hmtx of 5 entries gives metrics for ids 0 to 4; GlyphId is
    // never negative after the constructor, so the unsigned cast is exact.
    return Doc.HasHmtx() && Doc.HasHhea() && size_t(GlyphId) < Doc.Hmtx->Count();
}

// Zero when there are no metrics; the form also disables both fields then.
int TGlyphProperties::LeftSideBearing() const { return HasMetrics() ? Doc.Hmtx->Get(GlyphId + 1).leftSideBearing : 0; }

int TGlyphProperties::AdvanceWidth() const { return HasMetrics() ? Doc.Hmtx->Get(GlyphId + 1).advanceWidth : 0; }

std::optional<TGlyphProperties::TMetricsError> TGlyphProperties::StoreMetrics(double leftSideBearing,
                                                                              double advanceWidth) {
    if (!HasMetrics())
        return std::nullopt;
    // Both values are rounded to whole numbers before any range check, so 12.4 becomes 12 and -0.6
    // becomes -1.
    const double lsb = std::nearbyint(leftSideBearing), aw = std::nearbyint(advanceWidth);
    // The negated test also rejects NaN, which fails every comparison. The left side bearing is
    // checked first, so when both values are out of range the error names it.
    if (!(lsb >= -32768 && lsb <= 32767))
        return TMetricsError{LeftSideBearingField,
                             QStringLiteral("The left side bearing must lie between -32768 and 32767.")};
    if (!(aw >= 0 && aw <= 65535))
        return TMetricsError{AdvanceWidthField, QStringLiteral("The advance width must lie between 0 and 65535.")};
    // Both values now fit int16_t and uint16_t exactly, so the casts cannot wrap.
    const THmtxEntry now{uint16_t(aw), int16_t(lsb)};
    // Writing only on a real difference keeps OK with untouched fields from marking the font
    // modified.
    if (!(Doc.Hmtx->Get(GlyphId + 1) == now)) {
        Doc.Hmtx->Set(GlyphId + 1, now.advanceWidth, now.leftSideBearing);
        MarkChanged();
    }
    return std::nullopt;
}

QStringList TGlyphProperties::SubtableLines() const {
    QStringList lines;
    // Subtables are numbered from 1, so list row r is subtable r+1, matching ChooseSubtable.
    if (Doc.HasCmap())
        for (size_t i = 1; i <= Doc.Cmap->SubtableCount(); ++i)
            lines << CmapSubtableLine(Doc.Cmap->Subtable(i)->platformID, Doc.Cmap->Subtable(i)->encodingID);
    return lines;
}

// All three must hold for the form to enable its groups; otherwise the glyph is shown but nothing
// can be edited.
bool TGlyphProperties::Usable() const { return Doc.HasCmap() && Doc.Cmap->SubtableCount() > 0 && Doc.NumGlyphs() > 0; }

// Row 0 becomes subtable 1, and a negative row becomes 0, which Add treats as no subtable chosen.
void TGlyphProperties::ChooseSubtable(int row) { Map.SetSubtable(row < 0 ? 0 : size_t(row) + 1); }

TGlyphProperties::TMappingEdit TGlyphProperties::Add(uint32_t code, int selected,
                                                     const std::function<bool(const QString&)>& ask) {
    TMappingEdit e;
    // With no subtable chosen nothing is tried, and the default edit is returned: unchanged, with
    // Select -1.
    if (Map.Subtable() == 0)
        return e;
    // ask is passed through so the mapping model can ask before taking a code from another glyph.
    const TGlyphMappingModel::TResult r = Map.Add(code, ask);
    e.Changed = r.Changed;
    e.Information = r.Information;
    if (r.Changed)
        MarkChanged();
    // The earlier selection is kept only if that line still exists; for example, selected 4 with 3
    // codes gives -1.
    const int n = int(Map.Codes().size());
    e.Select = selected >= 0 && selected < n ? selected : -1;
    return e;
}

TGlyphProperties::TMappingEdit TGlyphProperties::Delete(int line) {
    TMappingEdit e;
    e.Select = line;
    // Deleted is empty when the model removed nothing, and then no change is marked.
    e.Deleted = Map.Delete(line);
    if (e.Deleted) {
        e.Changed = true;
        MarkChanged();
    }
    if (e.Select >= int(Map.Codes().size()))
        e.Select = -1;
    return e;
}

// --- the dialog ----------------------------------------------------------------------

TGlyphPropertiesForm::TGlyphPropertiesForm(TFTfont& font, int glyphId, QWidget* parent)
    : QDialog(parent), State(font, glyphId) {
    setWindowTitle(tr("Properties"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // --- General ---
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("TabSheet1"));
    GroupBox1 = new QGroupBox(QStringLiteral(" Glyph properties "), general);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    cbGlyphName = new QComboBox(GroupBox1);
    cbGlyphName->setObjectName(QStringLiteral("cbGlyphName"));
    cbGlyphName->setEditable(true);
    // NoInsert keeps typed names out of the list, so list positions stay those of the standard
    // names and can be passed on as Picked.
    cbGlyphName->setInsertPolicy(QComboBox::NoInsert);
    cbGlyphName->setMaxVisibleItems(20);
    // The box's completer would pick list items while typing: a name is
    // picked from the list only through `activated`.
    cbGlyphName->setCompleter(nullptr);
    if (State.NameEditable()) {
        // The standard names are added in order, so an item's position is the one StoredIndex
        // reports.
        for (const char* n : StandardMacGlyphNames)
            cbGlyphName->addItem(QString::fromLatin1(n));
        // Whatever is typed stays as typed: a name a PostScript name cannot
        // be is refused with a message when it is stored.
    } else {
        // Only a format 2.0 table stores names: the box shows, it does not edit.
        cbGlyphName->lineEdit()->setReadOnly(true);
        cbGlyphName->setToolTip(State.NameNote());
    }
    // Both the combo and its line edit are watched: key presses arrive at the line edit, and focus
    // can leave from either.
    cbGlyphName->installEventFilter(this);
    cbGlyphName->lineEdit()->installEventFilter(this);
    lblGlyphType = new QLabel(GroupBox1);
    lblGlyphType->setObjectName(QStringLiteral("lblGlyphType"));
    lbNumberofcontours = new QLabel(GroupBox1);
    lbNumberofcontours->setObjectName(QStringLiteral("lbNumberofcontours"));
    seLeftSideBearing = new TvrcExtendedSpinEdit(GroupBox1);
    seLeftSideBearing->setObjectName(QStringLiteral("seLeftSideBearing"));
    seLeftSideBearing->SetDigits(0);
    seLeftSideBearing->SetLimits(0, 0);  // none: OK checks the range
    seAdvanceWidth = new TvrcExtendedSpinEdit(GroupBox1);
    seAdvanceWidth->setObjectName(QStringLiteral("seAdvanceWidth"));
    seAdvanceWidth->SetDigits(0);
    // The spin edit holds the advance width to its unsigned 16-bit range; StoreMetrics still
    // checks it.
    seAdvanceWidth->SetLimits(0, 65535);
    auto* generalGrid = new QGridLayout(GroupBox1);
    generalGrid->addWidget(new QLabel(QStringLiteral("Name"), GroupBox1), 0, 0);
    generalGrid->addWidget(cbGlyphName, 0, 1);
    generalGrid->addWidget(new QLabel(QStringLiteral("Type"), GroupBox1), 1, 0);
    generalGrid->addWidget(lblGlyphType, 1, 1);
    generalGrid->addWidget(lbNumberofcontours, 2, 1);
    generalGrid->addWidget(new QLabel(QStringLiteral("Left Side Bearing"), GroupBox1), 3, 0);
    generalGrid->addWidget(seLeftSideBearing, 3, 1);
    generalGrid->addWidget(new QLabel(QStringLiteral("Advance Width"), GroupBox1), 4, 0);
    generalGrid->addWidget(seAdvanceWidth, 4, 1);
    generalGrid->setColumnStretch(1, 1);

    // The glyph box: each value beside the side it bounds.
    auto* bevel = new QFrame(general);
    bevel->setObjectName(QStringLiteral("Bevel6"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    const char* const boxNames[] = {"lbLeft", "lbTop", "lbRight", "lbBottom"};
    // BoxLabels 0 to 3 get xMin, yMin, xMax and yMax below; the grid cells, not the object names,
    // decide where each appears.
    for (int k = 0; k < 4; ++k) {
        BoxLabels[k] = new QLabel(bevel);
        BoxLabels[k]->setObjectName(QString::fromLatin1(boxNames[k]));
        BoxLabels[k]->setAlignment(Qt::AlignCenter);
    }
    auto* boxGrid = new QGridLayout(bevel);
    boxGrid->addWidget(BoxLabels[3], 0, 1);  // yMax, at the top
    boxGrid->addWidget(BoxLabels[0], 1, 0);  // xMin
    boxGrid->addWidget(BoxLabels[2], 1, 2);  // xMax
    boxGrid->addWidget(BoxLabels[1], 2, 1);  // yMin, at the bottom
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(GroupBox1);
    generalLayout->addWidget(bevel, 1);
    PageControl1->addTab(general, QStringLiteral("General"));

    // --- Mapping ---
    auto* mapping = new QWidget;
    mapping->setObjectName(QStringLiteral("TabSheet2"));
    GroupBox2 = new QGroupBox(QStringLiteral(" Mapping tables "), mapping);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    ListBox1 = new QListWidget(GroupBox2);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    (new QVBoxLayout(GroupBox2))->addWidget(ListBox1);
    // The codes group's widgets come from MakeCodeListControls, wired to Codes; the form keeps
    // pointers to them for its own handlers.
    const TCodeListControls codes = MakeCodeListControls(mapping, &Codes, this);
    GroupBox3 = codes.Box;
    ListBox2 = codes.List;
    SpinEdit1 = codes.Code;
    BitBtn1 = codes.Add;
    BitBtn2 = codes.Delete;
    NoteText = new QLabel(mapping);
    NoteText->setObjectName(QStringLiteral("lbNote"));
    NoteText->setWordWrap(true);
    auto* mappingRow = new QHBoxLayout;
    mappingRow->addWidget(GroupBox2, 1);
    mappingRow->addWidget(GroupBox3, 1);
    auto* mappingLayout = new QVBoxLayout(mapping);
    mappingLayout->addLayout(mappingRow, 1);
    mappingLayout->addWidget(NoteText);
    PageControl1->addTab(mapping, QStringLiteral("Mapping"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    ConnectHelpButton(buttons, QStringLiteral("TGlyphPropertiesForm"));
    OK = buttons->button(QDialogButtonBox::Ok);
    OK->setDefault(true);
    // Both signals go to the overridden accept and reject, so OK runs the name and metric commits
    // and Cancel drops a pending name.
    connect(buttons, &QDialogButtonBox::accepted, this, &TGlyphPropertiesForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TGlyphPropertiesForm::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(buttons);

    // Picking a list item records its position; Filling makes the handler ignore anything raised
    // while ShowName refills the box.
    connect(cbGlyphName, &QComboBox::activated, this, [this](int index) {
        if (Filling)
            return;
        Pending = true;
        Picked = index;
    });
    // textEdited fires only on user edits, not on setEditText, so ShowName's refill never sets
    // Pending. Typing clears Picked because the text is no longer that item.
    connect(cbGlyphName->lineEdit(), &QLineEdit::textEdited, this, [this] {
        Pending = true;
        Picked = -1;
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TGlyphPropertiesForm::AddClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TGlyphPropertiesForm::DeleteClick);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        State.ChooseSubtable(row);
        const bool editable = State.Mapping().Editable();
        SpinEdit1->setEnabled(editable);
        BitBtn1->setEnabled(editable);
        const QString note = State.Mapping().Note();
        NoteText->setText(note);
        // NoteText takes space only when the model has a note.
        NoteText->setVisible(!note.isEmpty());
        FillCodes(0);
    });

    // What the glyph is.
    ShowName();
    lblGlyphType->setText(State.TypeText());
    lbNumberofcontours->setText(State.CountText());
    seLeftSideBearing->SetValue(State.LeftSideBearing());
    seAdvanceWidth->SetValue(State.AdvanceWidth());
    // Without hmtx (or the hhea that counts its rows) there are no metrics to edit.
    seLeftSideBearing->setEnabled(State.HasMetrics());
    seAdvanceWidth->setEnabled(State.HasMetrics());
    const TGlyphBox box = State.Box();
    BoxLabels[0]->setText(QString::number(box.xMin));
    BoxLabels[1]->setText(QString::number(box.yMin));
    BoxLabels[2]->setText(QString::number(box.xMax));
    BoxLabels[3]->setText(QString::number(box.yMax));

    // Its mappings.
    ListBox1->addItems(State.SubtableLines());
    // The note starts hidden; the row change below shows it when the first subtable has one.
    NoteText->hide();
    if (State.Usable()) {
        // Moving from no row to row 0 emits currentRowChanged, whose handler chooses the subtable
        // and fills the codes; without it the codes list stays empty.
        ListBox1->setCurrentRow(0);
    } else {
        // As designed, a font without subtables shows the glyph but changes nothing here.
        GroupBox1->setEnabled(false);
        GroupBox2->setEnabled(false);
        GroupBox3->setEnabled(false);
    }
    PageControl1->setCurrentIndex(0);
    setMinimumSize(278, 307);
    resize(QSize(300, 330).expandedTo(sizeHint()));
    OK->setFocus();
}

void TGlyphPropertiesForm::ShowName() {
    // Filling stays raised for the whole refill, so the activated handler ignores it.
    Filling = true;
    const int index = State.StoredIndex();
    // An index outside the list clears the current item. Any index does, for example, when the
    // list was left empty because names cannot be edited.
    cbGlyphName->setCurrentIndex(index >= 0 && index < cbGlyphName->count() ? index : -1);
    // The text is set after the index, because setting the index of an editable combo replaces its
    // text with the item's.
    cbGlyphName->setEditText(State.StoredName());
    setWindowTitle(State.Caption());
    // Pending and Picked are reset last, since what the box shows now is what is stored.
    Pending = false;
    Picked = -1;
    Filling = false;
}

bool TGlyphPropertiesForm::CommitName() {
    // Nothing was typed or picked since the last commit, so there is nothing to store and closing
    // may go on.
    if (!Pending)
        return true;
    Pending = false;
    const QString typed = cbGlyphName->currentText();
    // A refusal with an empty reason counts as no refusal, so the dialog can still close.
    const bool refused = State.CommitName(typed, Picked) == TPostModel::Refused && !State.NameRefusal().isEmpty();
    Picked = -1;
    // The box is refilled with the stored name whatever the outcome; a refused text is then put
    // back over it.
    ShowName();
    if (refused) {
        // The typed name stays in the box, to be mended.
        Messages().Warning(State.NameRefusal());
        cbGlyphName->setEditText(typed);
        // Pending is set again so the next Enter, focus loss or OK retries the mended text; Picked
        // stays -1, so it is treated as typed.
        Pending = true;
    }
    return !refused;
}

int TGlyphPropertiesForm::SelectedCode() const {
    const QModelIndex i = ListBox2->currentIndex();
    // After clearSelection the current index can stay valid while nothing is selected, so both are
    // required; otherwise the result is -1.
    return i.isValid() && ListBox2->selectionModel()->isSelected(i) ? i.row() : -1;
}

void TGlyphPropertiesForm::FillCodes(int select) {
    // The list model is rebuilt from the mapping model on each call, so its rows match the stored
    // codes.
    Codes.SetCodes(State.Mapping().Codes());
    const int n = Codes.rowCount();
    if (select >= 0 && select < n)
        ListBox2->setCurrentIndex(Codes.index(select));
    else
        ListBox2->clearSelection();
    // Delete needs a line to remove and an editable subtable.
    BitBtn2->setEnabled(n > 0 && State.Mapping().Editable());
}

void TGlyphPropertiesForm::AddClick() {
    // The Insert key also reaches here from the event filter, so this check cannot rely on the
    // button being disabled.
    if (!State.Mapping().Editable())
        return;
    // ReadCode gives either a code or a refusal text; on refusal the field is refocused with its
    // text selected for retyping.
    const TGlyphMappingModel::TCodeRead read = State.Mapping().ReadCode(SpinEdit1->text());
    if (!read.Code) {
        Messages().Warning(read.Refusal);
        SpinEdit1->setFocus();
        SpinEdit1->selectAll();
        return;
    }
    // The line selected before the add is passed in so it can stay selected; the question is
    // answered through a Yes/No message.
    const TGlyphProperties::TMappingEdit e = State.Add(*read.Code, SelectedCode(), [](const QString& question) {
        return Messages().Question(question) == TMsgButton::Yes;
    });
    if (!e.Information.isEmpty())
        Messages().Info(e.Information);
    // The list is refilled even when nothing changed, which also applies the Select that the state
    // worked out.
    FillCodes(e.Select);
}

void TGlyphPropertiesForm::DeleteClick() {
    const int line = SelectedCode();
    // With no line selected there is nothing to delete.
    if (line < 0)
        return;
    const TGlyphProperties::TMappingEdit e = State.Delete(line);
    if (!e.Deleted)
        return;
    // Add brings it back.
    SpinEdit1->SetValue(double(*e.Deleted));
    // The refill selects the line that moved up into the deleted one, or nothing when the last
    // line went.
    FillCodes(e.Select);
}

void TGlyphPropertiesForm::accept() {
    // A refused name brings back the General page with the box focused, and the metrics are not
    // stored.
    if (!CommitName()) {
        PageControl1->setCurrentIndex(0);
        cbGlyphName->setFocus();
        return;
    }
    // The metric fields are enabled only when HasMetrics held at construction, so fonts without
    // hmtx or hhea skip this step.
    if (seAdvanceWidth->isEnabled()) {
        const std::optional<TGlyphProperties::TMetricsError> error =
            State.StoreMetrics(seLeftSideBearing->Value(), seAdvanceWidth->Value());
        if (error) {
            Messages().Error(error->Message);
            PageControl1->setCurrentIndex(0);
            // The error's field decides which spin edit gets the focus and has its text selected.
            TvrcExtendedSpinEdit* field =
                error->Field == TGlyphProperties::LeftSideBearingField ? seLeftSideBearing : seAdvanceWidth;
            field->setFocus();
            field->selectAll();
            return;
        }
    }
    QDialog::accept();
}

void TGlyphPropertiesForm::reject() {
    // With Pending cleared, any CommitName raised afterwards returns without storing, such as one
    // caused by focus leaving the name box as the dialog closes.
    Pending = false;
    QDialog::reject();
}

bool TGlyphPropertiesForm::eventFilter(QObject* watched, QEvent* event) {
    // In the codes list, Insert adds and the other list keys delete, the latter only when Delete
    // is enabled; either way the key is consumed.
    if (watched == ListBox2 && ListKeyOf(event) != TListKey::None) {
        if (ListKeyOf(event) == TListKey::Insert)
            AddClick();
        else if (BitBtn2->isEnabled())
            DeleteClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == cbGlyphName->lineEdit()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The box would pick a list item that reads like the typed text:
            // Enter stores the text as typed and goes on to OK.
            if (CommitName())
                QDialog::keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && (watched == cbGlyphName || watched == cbGlyphName->lineEdit())) {
        // The list popup takes the focus while open: that is no leaving.
        if (!cbGlyphName->view()->isVisible())
            CommitName();
    }
    // Every other event goes on to QDialog unchanged, including the focus loss just handled.
    return QDialog::eventFilter(watched, event);
}

}  // namespace ovl
