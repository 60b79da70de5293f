/*
 * Edits the components of one composite glyph: which glyphs it uses, each one's offset, scale and
 * quarter-turn rotation, and adding or deleting components. TCompositeEditorModel works on a copy
 * of the shown component and writes it back through Store. On a real change it drops the glyph's
 * instructions and marks the font modified. Add uses LevelsBelow and LevelsAbove to make sure the
 * new component neither leads back to the edited glyph nor nests past kMaxComponentDepth. The form
 * fills its controls from the model under the Filling flag, so filling stores nothing, and stores
 * each edit as soon as it is made.
 */
#include "editor/composite_editor.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dialogs/glyph_preview.h"
#include "editor/comp_add_glyph.h"
#include "font/font.h"
#include "font/variations/keep.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "undo/undo_redo_repeat.h"

namespace ovl {

namespace {

// kTooDeep is one past the allowed depth and serves as the cap for memo values; kReaches is
// negative, so it can never be mistaken for a level count.
constexpr int kTooDeep = TFTglyf::kMaxComponentDepth + 1;
constexpr int kReaches = -1;

// Composite levels below and including glyph `glyph` (0 for a glyph that is
// not composite), kReaches when its components lead to `target`, kTooDeep
// when they nest past the limit or run in a cycle of their own.
int LevelsBelow(const TFTglyf& glyf, int glyph, int target, int depth, std::vector<uint8_t>& state,
                std::vector<int>& memo) {
    // Reaching the edited glyph outranks every other result, because the candidate would then put
    // the glyph inside itself.
    if (glyph == target)
        return kReaches;
    // Invalid numbers, simple glyphs and composites without data count as 0 levels.
    if (!glyf.Valid(glyph) || glyf.Kind(glyph) != GlyphComposite || !glyf.Composite(glyph))
        return 0;
    // Glyph numbers start at 1, while the state and memo vectors start at 0.
    const size_t i = size_t(glyph - 1);
    // state 0 means not visited, 1 means on the current path and 2 means done with memo set;
    // meeting a glyph in state 1 again means a cycle.
    if (state[i] == 2)
        return memo[i];
    if (state[i] == 1 || depth >= TFTglyf::kMaxComponentDepth)
        return kTooDeep;
    state[i] = 1;
    int most = 0;
    for (const TGlyphComponent& k : glyf.Composite(glyph)->components) {
        const int r = LevelsBelow(glyf, int(k.glyphIndex) + 1, target, depth + 1, state, memo);
        if (r == kReaches)
            return kReaches;
        // The deepest component decides: one level for this glyph above it, so a composite of
        // simple glyphs gives 1 and a composite that uses it gives 2.
        most = std::max(most, r);
    }
    state[i] = 2;
    memo[i] = std::min(most + 1, kTooDeep);
    return memo[i];
}

// The longest chain of composite glyphs above glyph `glyph` (those that use
// it, directly or through others), at most kTooDeep. Cycles among them are
// not followed.
int LevelsAbove(const std::vector<std::vector<int>>& users, int glyph, int depth, std::vector<uint8_t>& state,
                std::vector<int>& memo) {
    // users[i] lists the composites that use glyph i+1 as a component.
    const size_t i = size_t(glyph - 1);
    if (state[i] == 2)
        return memo[i];
    // A glyph met again on the current path adds no level, so a cycle among the users ends here.
    if (state[i] == 1)
        return 0;
    if (depth >= kTooDeep)
        return kTooDeep;
    state[i] = 1;
    int most = 0;
    for (int user : users[i])
        most = std::max(most, 1 + LevelsAbove(users, user, depth + 1, state, memo));
    state[i] = 2;
    memo[i] = std::min(most, kTooDeep);
    return memo[i];
}

}  // namespace

TCompositeEditorModel::TCompositeEditorModel(TFTfont& font, int glyph) : Doc(font), GlyphNumber(glyph) {
    // Starts on the first component, or on none when the glyph has no composite data.
    SetCurrent(1);
}

TGlyphCompositeData* TCompositeEditorModel::Data() const {
    return Doc.HasGlyf() ? Doc.Glyf->Composite(GlyphNumber) : nullptr;
}

int TCompositeEditorModel::Count() const {
    const TGlyphCompositeData* c = Data();
    return c ? int(c->components.size()) : 0;
}

void TCompositeEditorModel::SetCurrent(int k) {
    const int n = Count();
    // With 3 components, 5 becomes 3 and 0 becomes 1; with none, the current number is 0 and Copy
    // is an empty component.
    CurrentComponent = n > 0 ? std::clamp(k, 1, n) : 0;
    Copy = CurrentComponent ? Data()->components[size_t(CurrentComponent - 1)] : TGlyphComponent{};
}

// Component glyph indexes start at 0 and glyph numbers at 1.
int TCompositeEditorModel::ComponentGlyph() const { return CurrentComponent ? int(Copy.glyphIndex) + 1 : 0; }

QString TCompositeEditorModel::CountText() const {
    const int n = Count();
    if (n == 0)
        return QStringLiteral("0 glyphs");
    return QStringLiteral("%1 of %2 glyphs").arg(CurrentComponent).arg(n);
}

QString TCompositeEditorModel::PositionNote() const {
    // Only components placed by matching points, not by x and y values, get a note.
    if (!GroupsEnabled() || Copy.argsAreXYValues)
        return {};
    return QStringLiteral("Placed by points %1 and %2").arg(Copy.point1).arg(Copy.point2);
}

TCompositeEditorModel::TRotation TCompositeEditorModel::Rotation() const {
    if (!Copy.twoByTwo)
        return RotationNone;
    // Only exact values of 1.0 are tested. 90 degrees is stored as scale01 -1 and scale10 1, and
    // 270 degrees as scale01 1 and scale10 -1, so whichever equals 1.0 tells them apart; any other
    // matrix is RotationOther.
    const bool s01 = Copy.scale01 == 1.0, s10 = Copy.scale10 == 1.0;
    if (s01 && s10)
        return RotationNone;
    if (s01)
        return Rotation270;
    if (s10)
        return Rotation90;
    return RotationOther;
}

bool TCompositeEditorModel::ScaleEnabled() const {
    const TRotation r = Rotation();
    // A quarter turn keeps xscale and yscale at 0, so the scale fields are shut for it.
    return GroupsEnabled() && r != Rotation90 && r != Rotation270;
}

int TCompositeEditorModel::XDirection() const {
    // The scale times 1000, rounded and held within the direction limits: 0.5 shows as 500, 1.25
    // as 1250.
    return std::clamp(int(std::lrint(Copy.xscale * 1000)), kMinDirection, kMaxDirection);
}

int TCompositeEditorModel::YDirection() const {
    return std::clamp(int(std::lrint(Copy.yscale * 1000)), kMinDirection, kMaxDirection);
}

// The glyph's hinting instructions no longer fit it once its components
// change: they go with the first change (only looking leaves them).
void TCompositeEditorModel::Changed() {
    Doc.Glyf->RemoveInstructions(GlyphNumber);
    Doc.Modified = true;
}

bool TCompositeEditorModel::Store() {
    TGlyphCompositeData* c = Data();
    // Nothing can be stored when the glyph has no composite data or the current component is out
    // of range, such as 0 for an empty glyph.
    if (!c || CurrentComponent < 1 || CurrentComponent > int(c->components.size()))
        return false;
    TGlyphComponent& stored = c->components[size_t(CurrentComponent - 1)];
    // An unchanged copy stores nothing. Setting a value to what it already was therefore keeps the
    // instructions and leaves the font unmodified.
    if (stored == Copy)
        return false;
    stored = Copy;
    Changed();
    return true;
}

bool TCompositeEditorModel::SetOffsets(int x, int y) {
    if (!PositionEnabled())
        return false;
    // Clamped into the offset limits before the narrowing cast to int16_t.
    Copy.dx = int16_t(std::clamp(x, kMinOffset, kMaxOffset));
    Copy.dy = int16_t(std::clamp(y, kMinOffset, kMaxOffset));
    return Store();
}

bool TCompositeEditorModel::SetDirections(int x, int y) {
    if (!ScaleEnabled())
        return false;
    // Example: 1500 becomes a scale of 1.5, once held within the direction limits.
    Copy.xscale = std::clamp(x, kMinDirection, kMaxDirection) / 1000.0;
    Copy.yscale = std::clamp(y, kMinDirection, kMaxDirection) / 1000.0;
    return Store();
}

bool TCompositeEditorModel::SetRotation(TRotation rotation) {
    if (!GroupsEnabled())
        return false;
    switch (rotation) {
    case RotationNone:
        // Choosing None for a component without a matrix changes nothing and stores nothing.
        if (!Copy.twoByTwo)
            return false;
        Copy.twoByTwo = false;
        // Back to no rotation: the matrix flag goes and all four values are 1.
        Copy.scale01 = Copy.scale10 = 1.0;
        Copy.xscale = Copy.yscale = 1.0;
        break;
    case Rotation90:
    case Rotation270:
        Copy.twoByTwo = true;
        Copy.scale01 = rotation == Rotation90 ? -1.0 : 1.0;
        Copy.scale10 = rotation == Rotation90 ? 1.0 : -1.0;
        // A quarter turn has no scale along the axes: xscale and yscale become 0, and the
        // off-diagonal values hold the turn.
        Copy.xscale = Copy.yscale = 0.0;
        break;
    // A matrix that is none of the three buttons' cases cannot be chosen.
    case RotationOther: return false;
    }
    return Store();
}

TCompositeEditorModel::TAddResult TCompositeEditorModel::Check(const TFTglyf& glyf, int glyph, int glyphIndex) {
    // Compared as glyph numbers, the zero-based index plus 1 against the edited glyph.
    if (glyphIndex + 1 == glyph)
        return SourceGlyph;
    if (!glyf.Valid(glyph) || !glyf.Valid(glyphIndex + 1))
        return NotAdded;
    const size_t n = glyf.Count();
    std::vector<uint8_t> state(n, 0);
    std::vector<int> memo(n, 0);
    // Levels are measured from the candidate downwards, looking for the edited glyph among its
    // components.
    const int below = LevelsBelow(glyf, glyphIndex + 1, glyph, 0, state, memo);
    if (below == kReaches)
        return ContainsSource;
    // The glyphs that use the edited one grow as deep as it does.
    std::vector<std::vector<int>> users(n);
    // The use relation is built in reverse: for each valid component a composite uses, the
    // composite goes on that component's list.
    for (int g = 1; g <= int(n); ++g)
        if (glyf.Kind(g) == GlyphComposite && glyf.Composite(g))
            for (const TGlyphComponent& k : glyf.Composite(g)->components)
                if (glyf.Valid(int(k.glyphIndex) + 1))
                    users[k.glyphIndex].push_back(g);
    // Only state needs resetting, because memo is read only for glyphs in state 2 and is written
    // before a glyph reaches that state.
    state.assign(n, 0);
    const int above = LevelsAbove(users, glyph, 0, state, memo);
    // The chain above the edited glyph, the glyph itself and the candidate's levels must fit
    // together. A glyph used by one composite (above 1) given a composite of simple glyphs (below
    // 1) totals 3.
    if (above + 1 + below > TFTglyf::kMaxComponentDepth)
        return ContainsSource;
    return Added;
}

QString TCompositeEditorModel::RefusalText(TAddResult result) {
    switch (result) {
    case SourceGlyph: return QStringLiteral("You can't use the source glyph");
    case ContainsSource: return QStringLiteral("You can't use this glyph: it contains the source glyph.");
    // NotAdded and Added have no message.
    default: return {};
    }
}

TCompositeEditorModel::TAddResult TCompositeEditorModel::Add(int glyphIndex) {
    // Only a glyph with composite data can take a component.
    if (!Doc.HasGlyf() || !Data())
        return NotAdded;
    const TAddResult r = Check(*Doc.Glyf, GlyphNumber, glyphIndex);
    if (r != Added)
        return r;
    // The new last component gets no deltas; the others keep theirs. The
    // editor has no history of its own, so nothing is recorded.
    const int before = Doc.Glyf->ComponentCount(GlyphNumber);
    // One entry per component after the change: entry k names the old component it takes its
    // deltas from, or -1 for none, as for the new last one.
    std::vector<int32_t> oldOf(size_t(before) + 1, -1);
    for (int k = 0; k < before; ++k)
        oldOf[size_t(k)] = k;
    TvrcUndoRedoRepeat noHistory;
    // The variations are brought into step while the component list still has its old count.
    KeepVariationsInStep(Doc, GlyphNumber, oldOf, uint32_t(before), noHistory);
    const int c = Doc.Glyf->AddComponent(GlyphNumber, uint16_t(glyphIndex));
    // The returned number counts from 1; 0 is treated as no component added.
    if (c == 0)
        return NotAdded;
    Changed();
    // The new component becomes the one shown.
    SetCurrent(c);
    return Added;
}

bool TCompositeEditorModel::Delete() {
    // Without a glyf table the count is 0, so nothing can be deleted.
    const int before = Doc.Glyf ? Doc.Glyf->ComponentCount(GlyphNumber) : 0;
    if (!CurrentComponent || CurrentComponent > before)
        return false;
    std::vector<int32_t> oldOf;  // the deleted component's deltas go
    // Every other old component keeps its order: deleting the 2nd of 3 gives the list 0, 2.
    for (int k = 0; k < before; ++k)
        if (k != CurrentComponent - 1)
            oldOf.push_back(k);
    TvrcUndoRedoRepeat noHistory;
    KeepVariationsInStep(Doc, GlyphNumber, oldOf, uint32_t(before), noHistory);
    if (!Doc.Glyf->DeleteComponent(GlyphNumber, CurrentComponent))
        return false;
    Changed();
    // The component before the deleted one is shown: deleting 3 shows 2, and deleting 1 shows the
    // new first; with none left, SetCurrent gives 0.
    SetCurrent(std::max(1, CurrentComponent - 1));
    return true;
}

// Cycles 1 to 0.5 to 0.25 and back to 1; any other factor goes back to 1.
void TCompositeEditorModel::NextPreviewFactor() { Factor = Factor == 1.0 ? 0.5 : Factor == 0.5 ? 0.25 : 1.0; }

// --- the integer field ---

TIntegerField::TIntegerField(QWidget* parent) : QSpinBox(parent) {
    // valueChanged is not emitted while typing, only once the text is applied on Enter or when the
    // field loses the focus.
    setKeyboardTracking(false);
    // Text that cannot be applied brings the previous value back.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // A keystroke the validator calls Invalid is refused by the line edit, which then beeps.
    connect(lineEdit(), &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
}

QValidator::State TIntegerField::validate(QString& text, int&) const {
    const QString t = text.trimmed();
    // Empty text or a lone sign may still become a number, so typing is allowed to go on.
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+"))
        return QValidator::Intermediate;
    // At most 12 digits after an optional sign, so the text always fits the qlonglong in
    // valueFromText.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]{1,12}$"));
    return number.match(t).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

int TIntegerField::valueFromText(const QString& text) const {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return value();
    // Out-of-range numbers are clamped, not refused: with a maximum of 100, typing 250 gives 100.
    return int(std::clamp<qlonglong>(v, minimum(), maximum()));
}

void TIntegerField::fixup(QString&) const {
    // Text that is no number: the field shows its value again. Qt may ask
    // twice for one edit; one beep is enough.
    if (BeepPending)
        return;
    BeepPending = true;
    // Deferred to the event loop, so repeated fixup calls during one edit share a single beep;
    // BeepPending is cleared when it fires.
    QTimer::singleShot(0, this, [this] {
        BeepPending = false;
        QApplication::beep();
    });
}

void TIntegerField::keyPressEvent(QKeyEvent* event) {
    // The spin box handles the key first, and that applies the typed text.
    QSpinBox::keyPressEvent(event);
    // Enter applies the text and stays in the field: it does not close the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

// --- the window ---

namespace {

// Every field starts at 0 and steps by kStep within its own limits.
TIntegerField* MakeField(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* f = new TIntegerField(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setRange(minimum, maximum);
    f->setSingleStep(TCompositeEditorModel::kStep);
    f->setValue(0);
    return f;
}

}  // namespace

// A window that stays on top, with only a title and a close button, and a fixed size.
TGlyphEditCompositeForm::TGlyphEditCompositeForm(TFTfont& font, int glyph, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      State(font, glyph) {
    setObjectName(QStringLiteral("GlyphEditCompositeForm"));
    setWindowTitle(tr("Composite Glyph"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel4"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = new TGlyphPreview(414, 410, panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Click focus only, so Tab passes over the large preview.
    Image1->setFocusPolicy(Qt::ClickFocus);
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    Image1->setToolTip(tr("Double-click or right-click to change the size"));
    // Watched for double-clicks, which cycle the preview size.
    Image1->installEventFilter(this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(Image1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto* sizes = new QActionGroup(this);
    const struct {
        const char* name;
        const char* text;
        double factor;
    } items[] = {{"Normal1", "Normal", 1.0}, {"Small1", "Small", 0.5}, {"Tiny1", "Tiny", 0.25}};
    // The three sizes form one exclusive group, and each one calls SetPreviewFactor with its
    // factor.
    for (int i = 0; i < 3; ++i) {
        QAction* a = PopupMenu1->addAction(tr(items[i].text));
        a->setObjectName(QString::fromLatin1(items[i].name));
        a->setCheckable(true);
        sizes->addAction(a);
        const double factor = items[i].factor;
        connect(a, &QAction::triggered, this, [this, factor] { SetPreviewFactor(factor); });
        FactorItems[i] = a;
    }
    FactorItems[0]->setChecked(true);
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Image1->mapToGlobal(at)); });

    Image2 = new TGlyphPreview(158, 130, this);
    Image2->setObjectName(QStringLiteral("Image2"));
    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setFixedHeight(130);
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    // The bar holds component numbers from 1; UpdateControls sets the real range.
    ScrollBar1->setRange(1, 1);
    ScrollBar1->setPageStep(1);
    LabelNOG = new QLabel(QStringLiteral("0 glyphs"), this);
    LabelNOG->setObjectName(QStringLiteral("LabelNOG"));
    Button3 = new QPushButton(tr("Add..."), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(tr("Delete"), this);
    Button4->setObjectName(QStringLiteral("Button4"));

    GroupBoxOffset = new QGroupBox(QStringLiteral(" Position "), this);
    GroupBoxOffset->setObjectName(QStringLiteral("GroupBoxOffset"));
    EditXOffset =
        MakeField(GroupBoxOffset, "EditXOffset", TCompositeEditorModel::kMinOffset, TCompositeEditorModel::kMaxOffset);
    EditYOffset =
        MakeField(GroupBoxOffset, "EditYOffset", TCompositeEditorModel::kMinOffset, TCompositeEditorModel::kMaxOffset);
    PositionNote = new QLabel(GroupBoxOffset);
    PositionNote->setObjectName(QStringLiteral("LabelPlacedByPoints"));
    PositionNote->setWordWrap(true);
    auto* offsets = new QFormLayout(GroupBoxOffset);
    offsets->addRow(tr("x offset:"), EditXOffset);
    offsets->addRow(tr("y offset:"), EditYOffset);
    offsets->addRow(PositionNote);

    GroupBoxScale = new QGroupBox(QStringLiteral(" Scale (x1000) "), this);
    GroupBoxScale->setObjectName(QStringLiteral("GroupBoxScale"));
    EditXDirection = MakeField(GroupBoxScale, "EditXDirection", TCompositeEditorModel::kMinDirection,
                               TCompositeEditorModel::kMaxDirection);
    EditYDirection = MakeField(GroupBoxScale, "EditYDirection", TCompositeEditorModel::kMinDirection,
                               TCompositeEditorModel::kMaxDirection);
    auto* scales = new QFormLayout(GroupBoxScale);
    scales->addRow(tr("x direction:"), EditXDirection);
    scales->addRow(tr("y direction:"), EditYDirection);

    GroupBoxRotation = new QGroupBox(QStringLiteral(" Rotation "), this);
    GroupBoxRotation->setObjectName(QStringLiteral("GroupBoxRotation"));
    RadioButtonNone = new QRadioButton(tr("None"), GroupBoxRotation);
    RadioButtonNone->setObjectName(QStringLiteral("RadioButtonNone"));
    RadioButton90 = new QRadioButton(tr("90 deg."), GroupBoxRotation);
    RadioButton90->setObjectName(QStringLiteral("RadioButton90"));
    RadioButton270 = new QRadioButton(tr("270 deg."), GroupBoxRotation);
    RadioButton270->setObjectName(QStringLiteral("RadioButton270"));
    auto* rotations = new QVBoxLayout(GroupBoxRotation);
    rotations->setSpacing(2);
    rotations->addWidget(RadioButtonNone);
    rotations->addWidget(RadioButton90);
    rotations->addWidget(RadioButton270);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // OK is the default, but buttons do not take the focus default from it; the integer fields
    // accept Enter themselves, so Enter in a field does not close the window.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    // Both only close: every change is stored as it is made.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TGlyphEditCompositeForm::reject);

    auto* picture = new QHBoxLayout;
    picture->setSpacing(2);
    picture->addWidget(Image2);
    picture->addWidget(ScrollBar1);
    picture->addStretch();
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(Button3);
    listButtons->addWidget(Button4);
    auto* column = new QVBoxLayout;
    column->addLayout(picture);
    column->addWidget(LabelNOG);
    column->addLayout(listButtons);
    column->addWidget(GroupBoxOffset);
    column->addWidget(GroupBoxScale);
    column->addWidget(GroupBoxRotation);
    column->addStretch();
    column->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(panel, 0, Qt::AlignTop);
    layout->addLayout(column);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
        // Filling guards against UpdateControls' own setValue reloading the component.
        if (Filling)
            return;
        State.SetCurrent(value);
        UpdateControls();
        UpdatePreviews();
    });
    connect(Image2, &TGlyphPreview::KeyPressed, this, [this](int key) {
        if (State.Count() > 0)
            ScrollBar1->setValue(StepGlyph(State.Current() - 1, key, State.Count(), 1) + 1);
    });
    connect(Button3, &QPushButton::clicked, this, &TGlyphEditCompositeForm::AddClick);
    connect(Button4, &QPushButton::clicked, this, &TGlyphEditCompositeForm::DeleteClick);
    for (TIntegerField* f : {EditXOffset, EditYOffset})
        connect(f, &QSpinBox::valueChanged, this, &TGlyphEditCompositeForm::OffsetsChanged);
    for (TIntegerField* f : {EditXDirection, EditYDirection})
        connect(f, &QSpinBox::valueChanged, this, &TGlyphEditCompositeForm::DirectionsChanged);
    const struct {
        QRadioButton* button;
        TCompositeEditorModel::TRotation rotation;
    } radios[] = {{RadioButtonNone, TCompositeEditorModel::RotationNone},
                  {RadioButton90, TCompositeEditorModel::Rotation90},
                  {RadioButton270, TCompositeEditorModel::Rotation270}};
    for (const auto& r : radios)
        connect(r.button, &QRadioButton::clicked, this, [this, rotation = r.rotation] {
            // A click during filling, or one that SetRotation refuses (such as None without a
            // matrix), changes nothing.
            if (Filling || !State.SetRotation(rotation))
                return;
            UpdateControls();
            UpdatePreviews();
        });

    // Showing: the first component, when there is one.
    State.SetCurrent(1);
    UpdateControls();
    UpdatePreviews();
    Button3->setFocus();
}

void TGlyphEditCompositeForm::UpdateControls() {
    // Held for the whole fill: each setValue and setChecked below fires a handler that would
    // otherwise store values back.
    Filling = true;
    const int n = State.Count();
    ScrollBar1->setRange(1, std::max(1, n));
    // At least 1, so an empty glyph still sits within the 1..1 range.
    ScrollBar1->setValue(std::max(1, State.Current()));
    // Disabled with 0 or 1 component, since there is nothing to move to.
    ScrollBar1->setEnabled(n > 1);
    LabelNOG->setText(State.CountText());
    Button4->setEnabled(State.CanDelete());
    GroupBoxOffset->setEnabled(State.PositionEnabled());
    GroupBoxScale->setEnabled(State.ScaleEnabled());
    GroupBoxRotation->setEnabled(State.GroupsEnabled());
    PositionNote->setText(State.PositionNote());
    PositionNote->setVisible(!State.PositionNote().isEmpty());
    // While the groups are disabled, the fields keep their last values.
    if (State.GroupsEnabled()) {
        EditXOffset->setValue(State.XOffset());
        EditYOffset->setValue(State.YOffset());
        EditXDirection->setValue(State.XDirection());
        EditYDirection->setValue(State.YDirection());
        // A matrix that is none of the rotations checks no button.
        const TCompositeEditorModel::TRotation r = State.Rotation();
        // Exclusive buttons cannot all be unchecked, so exclusivity is turned off while they are
        // set.
        RadioButtonNone->setAutoExclusive(false);
        RadioButton90->setAutoExclusive(false);
        RadioButton270->setAutoExclusive(false);
        RadioButtonNone->setChecked(r == TCompositeEditorModel::RotationNone);
        RadioButton90->setChecked(r == TCompositeEditorModel::Rotation90);
        RadioButton270->setChecked(r == TCompositeEditorModel::Rotation270);
        RadioButtonNone->setAutoExclusive(true);
        RadioButton90->setAutoExclusive(true);
        RadioButton270->setAutoExclusive(true);
    }
    Filling = false;
}

void TGlyphEditCompositeForm::UpdatePreviews() {
    Image1->SetSizeFactor(State.PreviewFactor());
    // The large preview shows the whole composite glyph; the small one shows its current
    // component, or no font when there is none.
    Image1->SetGlyph(&State.Font(), State.Glyph());
    Image2->SetGlyph(State.ComponentGlyph() ? &State.Font() : nullptr, State.ComponentGlyph());
}

void TGlyphEditCompositeForm::OffsetsChanged() {
    if (Filling || Closing)
        return;
    // Only a stored change redraws; a refused or unchanged value leaves the previews as they are.
    if (State.SetOffsets(EditXOffset->value(), EditYOffset->value()))
        UpdatePreviews();
}

void TGlyphEditCompositeForm::DirectionsChanged() {
    if (Filling || Closing)
        return;
    if (State.SetDirections(EditXDirection->value(), EditYDirection->value()))
        UpdatePreviews();
}

void TGlyphEditCompositeForm::SetPreviewFactor(double factor) {
    State.SetPreviewFactor(factor);
    const double factors[] = {1.0, 0.5, 0.25};
    for (int i = 0; i < 3; ++i)
        FactorItems[i]->setChecked(factors[i] == factor);
    UpdatePreviews();
}

void TGlyphEditCompositeForm::AddClick() {
    TCompAddGlyphForm dialog(State.Font(), this);
    // A cancelled picker changes nothing.
    if (!ModalDialogs().Accepted(dialog))
        return;
    const TCompositeEditorModel::TAddResult r = State.Add(dialog.GlyphIndex());
    // Only the two refusals get a message; NotAdded shows nothing and still refreshes the
    // controls.
    if (r == TCompositeEditorModel::SourceGlyph || r == TCompositeEditorModel::ContainsSource) {
        Messages().Info(TCompositeEditorModel::RefusalText(r));
        return;
    }
    UpdateControls();
    UpdatePreviews();
}

void TGlyphEditCompositeForm::DeleteClick() {
    // Nothing needs refreshing when no component was deleted.
    if (!State.Delete())
        return;
    UpdateControls();
    UpdatePreviews();
}

void TGlyphEditCompositeForm::reject() {
    // Leaving the field being typed in must not store its text.
    Closing = true;
    QDialog::reject();
}

bool TGlyphEditCompositeForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        // Steps the model's factor, then SetPreviewFactor checks the matching menu item and
        // redraws.
        State.NextPreviewFactor();
        SetPreviewFactor(State.PreviewFactor());
        // The double-click is consumed, so the preview does not also receive it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ovl
