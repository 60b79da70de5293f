/*
 * Builds the six tabbed pages of the Transform window and moves values between their widgets and
 * TTransformWindowModel. Sync() is the round trip: ToModel copies the widgets into State.Fields,
 * the model's Update works out fields and enabling from the editor's selection and outline, and
 * FromModel writes the fields back. After that, the Position widgets, OnCurve and the Others list
 * are enabled from the result. Apply runs one of the model's Apply methods on the editor's
 * outline, warns on a refusal, emits Applied and syncs again.
 */
#include "editor/transform_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/glyph_edit_form.h"
#include "platform/messages.h"
#include "widgets/spin_edit.h"

namespace ovl {

namespace {

// Makes one numeric field on a page, setting its object name, limits, digits and start value in
// that order.
TvrcExtendedSpinEdit* Field(QWidget* page, const char* name, double min, double max, int digits, double value) {
    auto* f = new TvrcExtendedSpinEdit(page);
    f->setObjectName(QString::fromLatin1(name));
    f->SetLimits(min, max);
    f->SetDigits(digits);
    f->SetValue(value);
    return f;
}

}  // namespace

TTransformWindow::TTransformWindow(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("TransformPages"));
    // Each page is a widget with a form layout for its fields, above a right-aligned Apply button.
    // The button is returned through `apply`, and the widget and form are returned as a pair.
    const auto page = [this](const QString& title, const char* button, QPushButton*& apply) {
        auto* w = new QWidget(this);
        auto* form = new QFormLayout;
        auto* layout = new QVBoxLayout(w);
        layout->addLayout(form);
        apply = new QPushButton(tr("Apply"), w);
        apply->setObjectName(QString::fromLatin1(button));
        layout->addStretch();
        layout->addWidget(apply, 0, Qt::AlignRight);
        addTab(w, title);
        return std::pair{w, form};
    };
    // Every page after Position reuses this pointer for its button. Position's own button is kept
    // in ApplyPosition because it is enabled separately from the rest.
    QPushButton* apply = nullptr;
    auto [position, positionForm] = page(tr("Position"), "btnApplyPosition", ApplyPosition);
    X = Field(position, "VrcExtendedSpinEditXValue", 0, 0, 0, 0);
    Y = Field(position, "VrcExtendedSpinEditYValue", 0, 0, 0, 0);
    // X and Y may be left empty; ToModel turns an empty field into no value.
    X->SetAllowEmpty(true);
    Y->SetAllowEmpty(true);
    OnCurve = new QCheckBox(tr("On curve"), position);
    OnCurve->setObjectName(QStringLiteral("cbOnCurve"));
    // The box is tristate so that TCheck::Grayed from the model can be shown as the partial state.
    OnCurve->setTristate(true);
    positionForm->addRow(tr("X position"), X);
    positionForm->addRow(tr("Y position"), Y);
    positionForm->addRow(OnCurve);
    // Position and Skew wrap their edit in the editor's redraw lock; Rotation, Scale, Mirror and
    // Size do not.
    connect(ApplyPosition, &QPushButton::clicked, this, [this] { Apply(&TTransformWindowModel::ApplyPosition, true); });

    auto [rotation, rotationForm] = page(tr("Rotation"), "btnApplyRotation", apply);
    Rotation = Field(rotation, "VrcExtendedSpinEditRotation", -360, 360, 2, 0);
    rotationForm->addRow(tr("Rotation"), Rotation);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(&TTransformWindowModel::ApplyRotation, false); });
    // Others collects every field and button that on.Others enables as one group.
    Others << Rotation << apply;

    auto [scale, scaleForm] = page(tr("Scale"), "btnApplyScale", apply);
    HScale = Field(scale, "VrcExtendedSpinEditHScale", 0.01, 1000, 2, 100);
    VScale = Field(scale, "VrcExtendedSpinEditVScale", 0.01, 1000, 2, 100);
    scaleForm->addRow(tr("H:"), HScale);
    scaleForm->addRow(tr("V:"), VScale);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(&TTransformWindowModel::ApplyScale, false); });
    Others << HScale << VScale << apply;

    auto [mirror, mirrorForm] = page(tr("Mirror"), "btnApplyMirror", apply);
    MirrorH = new QCheckBox(tr("Horizontal"), mirror);
    MirrorH->setObjectName(QStringLiteral("cbMirrorHorizontal"));
    MirrorV = new QCheckBox(tr("Vertical"), mirror);
    MirrorV->setObjectName(QStringLiteral("cbMirrorVertical"));
    mirrorForm->addRow(MirrorH);
    mirrorForm->addRow(MirrorV);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(&TTransformWindowModel::ApplyMirror, false); });
    Others << MirrorH << MirrorV << apply;

    auto [size, sizeForm] = page(tr("Size"), "btnApplySize", apply);
    HSize = Field(size, "VrcExtendedSpinEditHSize", 1, 32767, 0, 100);
    VSize = Field(size, "VrcExtendedSpinEditVSize", 1, 32767, 0, 100);
    sizeForm->addRow(tr("H:"), HSize);
    sizeForm->addRow(tr("V:"), VSize);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(&TTransformWindowModel::ApplySize, false); });
    Others << HSize << VSize << apply;

    auto [skew, skewForm] = page(tr("Skew"), "btnApplySkew", apply);
    HSkew = Field(skew, "VrcExtendedSpinEditHSkew", -1000, 1000, 2, 0);
    VSkew = Field(skew, "VrcExtendedSpinEditVSkew", -1000, 1000, 2, 0);
    skewForm->addRow(tr("H:"), HSkew);
    skewForm->addRow(tr("V:"), VSkew);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(&TTransformWindowModel::ApplySkew, true); });
    Others << HSkew << VSkew << apply;
    // Sets the first values and enabling; at this point Editor is still null.
    Sync();
}

// Sync runs even when the editor is unchanged, so calling this again refreshes from the current
// selection. Editor is a QPointer, so it reads as null once that form is destroyed.
void TTransformWindow::SetEditor(TGlyphEditForm* editor) {
    if (Editor != editor) {
        Editor = editor;
    }
    Sync();
}

// With no editor, the view stays default-constructed.
TEditorSelectionView TTransformWindow::SelectionView() const {
    TEditorSelectionView s;
    if (Editor) {
        s.ContourMode = Editor->ContourMode();
        s.View = Editor->View();
        s.SelectionRect = Editor->SelectionRect();
    }
    return s;
}

// The widgets go into the model first so that Update sees what the user typed; FromModel then
// shows what Update left. With no editor, Update is skipped and `on` keeps its default value.
void TTransformWindow::Sync() {
    ToModel();
    TTransformEnabling on;
    if (Editor)
        on = State.Update(SelectionView(), Editor->Outline());
    FromModel();
    for (QWidget* w : std::initializer_list<QWidget*>{ApplyPosition, X, Y})
        w->setEnabled(on.Position);
    OnCurve->setEnabled(on.OnCurve);
    for (QWidget* w : Others)
        w->setEnabled(on.Others);
}

void TTransformWindow::ToModel() {
    TTransformFields& f = State.Fields;
    const auto optional = [](TvrcExtendedSpinEdit* e) {
        // A field whose text is empty or only whitespace becomes no value; any other text yields
        // the spin edit's number.
        return e->text().trimmed().isEmpty() ? std::nullopt : std::optional<double>(e->Value());
    };
    f.X = optional(X);
    f.Y = optional(Y);
    // The partial state is tested before isChecked(), so a partially checked box always maps to
    // Grayed.
    f.OnCurve = OnCurve->checkState() == Qt::PartiallyChecked ? TCheck::Grayed
                : OnCurve->isChecked()                        ? TCheck::Checked
                                                              : TCheck::Unchecked;
    f.Rotation = Rotation->Value();
    f.HScale = HScale->Value();
    f.VScale = VScale->Value();
    f.MirrorHorizontal = MirrorH->isChecked();
    f.MirrorVertical = MirrorV->isChecked();
    f.HSize = HSize->Value();
    f.VSize = VSize->Value();
    f.HSkew = HSkew->Value();
    f.VSkew = VSkew->Value();
}

void TTransformWindow::FromModel() {
    const TTransformFields& f = State.Fields;
    // A missing value clears the field instead of showing a number.
    const auto show = [](TvrcExtendedSpinEdit* e, const std::optional<double>& v) {
        if (v)
            e->SetValue(*v);
        else
            e->clear();
    };
    show(X, f.X);
    show(Y, f.Y);
    OnCurve->setCheckState(f.OnCurve == TCheck::Grayed    ? Qt::PartiallyChecked
                           : f.OnCurve == TCheck::Checked ? Qt::Checked
                                                          : Qt::Unchecked);
    Rotation->SetValue(f.Rotation);
    HScale->SetValue(f.HScale);
    VScale->SetValue(f.VScale);
    MirrorH->setChecked(f.MirrorHorizontal);
    MirrorV->setChecked(f.MirrorVertical);
    HSize->SetValue(f.HSize);
    VSize->SetValue(f.VSize);
    HSkew->SetValue(f.HSkew);
    VSkew->SetValue(f.VSkew);
}

void TTransformWindow::Apply(TEditResult (TTransformWindowModel::*apply)(const TEditorSelectionView&, TOutlineEditor&,
                                                                         TvrcUndoRedoRepeat&),
                             bool redrawLock) {
    // Without an editor the click does nothing: no model call, no signal and no sync.
    if (!Editor)
        return;
    ToModel();
    // Editor is read once, so the same editor gets the lock, the call and the unlock.
    TGlyphEditForm* editor = Editor;
    if (redrawLock)
        editor->BeginRedrawLock();
    // A pointer-to-member call: the chosen page's method works on the outline and records the
    // change through the editor's undo option.
    const TEditResult r = (State.*apply)(SelectionView(), editor->Outline(), editor->UndoOption());
    if (redrawLock)
        editor->EndRedrawLock();
    // Only a refusal shows a message; Applied and Sync still follow it.
    if (r.Status == TEditStatus::Refused)
        Messages().Warning(QString::fromStdString(r.Message));
    emit Applied();
    Sync();
}

}  // namespace ovl
