/*
 * Implements the Preferences dialog on top of TOptionsModel, which holds a working copy of the
 * settings taken when the dialog is built. FromModel puts the model into the widgets, and ToModel
 * reads them back. Accept then calls Apply, which copies everything into the settings, changes the
 * TrueType file association and saves. Each number field passes through Enter and then Leave,
 * which clamp the typed text to the field's limits. The two undo fields show one of two rows,
 * overview or glyph editing, and the row combo box switches between them.
 */
#include "dialogs/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/help.h"
#include "platform/association.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "widgets/spin_edit.h"

namespace ovl {

namespace {
// Name of the setting that records the previous association command; whether it exists decides if
// turning association off has anything to restore.
const QString kPreviousCommand = QStringLiteral("PreviousTTFAssociation2");
}

// AssociationItem 0 means associate and 1 means do not; WasAssociated keeps the state at opening,
// which the second radio button's text depends on.
TOptionsModel::TOptionsModel(const TOVLSettings& s, const std::optional<QString>& previousCommand)
    : FontFolder(s.WindowsFontsFolder),
      AssociationItem(s.AssociateOVLFiles ? 0 : 1),
      UseColor(s.UseColor),
      SamplesFilename(s.SamplesFilename),
      RedrawWhileMoving(s.RedrawWhileMoving),
      CreateBackup(s.CreateBackup),
      BackupOriginal(s.BackupOriginal),
      PreviousCommand(previousCommand),
      WasAssociated(s.AssociateOVLFiles) {
    // The order must match the TField values, because Value, Set and Apply index Sizes by field;
    // for example, Apply pairs Sizes[GlyphWidth] with SingleWidth, which sits first here.
    Sizes = {s.SingleWidth,        s.SingleHeight,        s.GlyphSize,
             s.SamplesSingleWidth, s.SamplesSingleHeight, s.SamplesGlyphSize};
    // Undo limits are kept per row; Row picks which pair Value and Set read and write.
    UndoCount[OverviewRow] = s.UndoOptionOverviewMaxCount;
    UndoSize[OverviewRow] = s.UndoOptionOverviewMaxSize;
    UndoCount[GlyphEditingRow] = s.UndoOptionSimpleEditMaxCount;
    UndoSize[GlyphEditingRow] = s.UndoOptionSimpleEditMaxSize;
}

QString TOptionsModel::ProgramName(const QString& command) {
    // The program is the first word of the command line, quoted or not; its
    // folder and arguments (field codes such as %f) are not part of the name.
    const QString c = command.trimmed();
    QString program;
    if (c.startsWith(QLatin1Char('"'))) {
        const int end = c.indexOf(QLatin1Char('"'), 1);
        // An unclosed quote takes the rest of the line as the program.
        program = end < 0 ? c.mid(1) : c.mid(1, end - 1);
    } else {
        const int end = c.indexOf(QLatin1Char(' '));
        program = end < 0 ? c : c.left(end);
    }
    // lastIndexOf gives -1 when a separator is absent, so a bare name is kept whole:
    // "C:\Tools\app.exe" %1 gives app.exe, and /usr/bin/ovalin %f gives ovalin.
    const int slash = std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\')));
    return program.mid(slash + 1);
}

QString TOptionsModel::AssociationItem1Text() const {
    // The restore wording appears only when the files were associated at opening and a previous
    // command was recorded; a command such as "" yields an empty name and the generic restore
    // text.
    if (WasAssociated && PreviousCommand) {
        // A command without a readable program name says so in words.
        const QString program = ProgramName(*PreviousCommand);
        return program.isEmpty() ? QStringLiteral("Restore the previous settings")
                                 : QStringLiteral("Restore settings (%1)").arg(program);
    }
    return QStringLiteral("Don't associate Ovalin with TrueType Font Files");
}

int TOptionsModel::Minimum(TField field) {
    // Glyph size fields have their own range and undo fields may be 0; the remaining fields,
    // widths and heights, use the cell limits.
    switch (field) {
    case GlyphSize:
    case SamplesSize: return TSettingLimits::kGlyphSizeMin;
    case MaxCount:
    case MaxSize: return 0;
    default: return TSettingLimits::kCellMin;
    }
}

int TOptionsModel::Maximum(TField field) {
    switch (field) {
    case GlyphSize:
    case SamplesSize: return TSettingLimits::kGlyphSizeMax;
    case MaxCount: return TSettingLimits::kUndoCountMax;
    case MaxSize: return TSettingLimits::kUndoSizeMax;
    default: return TSettingLimits::kCellMax;
    }
}

// Five characters for the undo fields, four for the size fields.
int TOptionsModel::MaxLength(TField field) { return field == MaxCount || field == MaxSize ? 5 : 4; }

int TOptionsModel::Value(TField field) const {
    // The undo fields read from the current Row; every other field indexes Sizes.
    if (field == MaxCount)
        return UndoCount[Row];
    if (field == MaxSize)
        return UndoSize[Row];
    return Sizes[size_t(field)];
}

void TOptionsModel::Set(TField field, int value) {
    // Whatever arrives is clamped again, so a stored value never leaves the field's limits; for
    // example, -3 for MaxCount is stored as 0.
    value = std::clamp(value, Minimum(field), Maximum(field));
    if (field == MaxCount)
        UndoCount[Row] = value;
    else if (field == MaxSize)
        UndoSize[Row] = value;
    else
        Sizes[size_t(field)] = value;
}

// Leave starts from Remembered, so Enter must come first for the same field; otherwise the value
// remembered for another field is the starting point.
void TOptionsModel::Enter(TField field) { Remembered = Value(field); }

TSpinValue TOptionsModel::FieldRules(TField field, int value) {
    // Whole-number rules carrying the field's limits, starting at the given value.
    TSpinValue rules;
    rules.MinValue = Minimum(field);
    rules.MaxValue = Maximum(field);
    rules.SetDigits(0);
    rules.SetValue(value);
    return rules;
}

QString TOptionsModel::Leave(TField field, const QString& text) {
    // The typed text is laid over the value remembered at Enter, and Set clamps the result. The
    // returned text is the stored value, which callers turn back into a number for the box.
    TSpinValue rules = FieldRules(field, Remembered);
    rules.SetTypedText(text.toStdString());
    rules.Leave();
    Set(field, int(rules.Value()));
    // Updated so that a second Leave without Enter starts from what was just stored.
    Remembered = Value(field);
    return Text(field);
}

QString TOptionsModel::Step(TField field, int delta) {
    TSpinValue rules = FieldRules(field, Value(field));
    // Increment carries the size and the sign picks the direction: a delta of -5 steps down by 5,
    // and 0 steps up by 0.
    rules.Increment = uint32_t(delta < 0 ? -delta : delta);
    if (delta < 0)
        rules.StepDown();
    else
        rules.StepUp();
    Set(field, int(rules.Value()));
    Remembered = Value(field);
    return Text(field);
}

void TOptionsModel::PickedFontFolder(const QString& path) {
    // An empty path leaves the folder as it was; otherwise a slash is ensured, so C:/Fonts becomes
    // C:/Fonts/.
    if (path.isEmpty())
        return;
    FontFolder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Every setting is copied and saved whether or not the association succeeds; the return value is
// false only when the association could not be changed.
bool TOptionsModel::Apply(TOVLSettings& s, QSettings& store) const {
    s.WindowsFontsFolder = FontFolder;
    bool associationOk = true;
    const QString ds = QLatin1String(kSubkeyDefaultSettings);
    // The settings flag is turned on and written only after the association itself succeeded.
    if (AssociationItem == 0) {
        associationOk = SetTtfAssociation(store, true);
        if (associationOk) {
            s.AssociateOVLFiles = true;
            WriteSettingString(store, ds, QStringLiteral("AssociateOVLFiles"), QStringLiteral("1"));
        }
    } else {
        // Without a recorded previous program there is nothing to give back;
        // the association is treated as off for the rest of the run.
        s.AssociateOVLFiles = false;
        // The association is given back only when a previous command was recorded; the stored flag
        // is rewritten only on success.
        if (SettingExists(store, ds, kPreviousCommand)) {
            associationOk = SetTtfAssociation(store, false);
            if (associationOk)
                WriteSettingString(store, ds, QStringLiteral("AssociateOVLFiles"), QStringLiteral("0"));
        }
    }
    s.CreateBackup = CreateBackup;
    s.BackupOriginal = BackupOriginal;
    s.SingleWidth = Sizes[GlyphWidth];
    s.SingleHeight = Sizes[GlyphHeight];
    s.GlyphSize = Sizes[GlyphSize];
    s.UseColor = UseColor;
    s.SamplesSingleWidth = Sizes[SamplesWidth];
    s.SamplesSingleHeight = Sizes[SamplesHeight];
    s.SamplesGlyphSize = Sizes[SamplesSize];
    s.SamplesFilename = SamplesFilename;
    s.RedrawWhileMoving = RedrawWhileMoving;
    s.UndoOptionOverviewMaxCount = UndoCount[OverviewRow];
    s.UndoOptionOverviewMaxSize = UndoSize[OverviewRow];
    s.UndoOptionSimpleEditMaxCount = UndoCount[GlyphEditingRow];
    s.UndoOptionSimpleEditMaxSize = UndoSize[GlyphEditingRow];
    // Saved last, after every field has been copied.
    s.SaveOptions(store);
    return associationOk;
}

// --- the dialog ----------------------------------------------------------------

namespace {

// Read once, when the dialog is built; nullopt when the store cannot be opened or holds no
// recorded command.
std::optional<QString> RecordedPreviousCommand() {
    auto store = OpenUserSettings();
    QString value;
    if (store && ReadSettingString(*store, QLatin1String(kSubkeyDefaultSettings), kPreviousCommand, value))
        return value;
    return std::nullopt;
}

}  // namespace

QWidget* TOVLOptionsForm::NumberField(TOptionsModel::TField field, QWidget* parent) {
    // Each field takes its limits and length from the model, is stored in Fields under its own
    // index and is watched for focus changes.
    auto* edit = new TvrcExtendedSpinEdit(parent);
    edit->setObjectName(QStringLiteral("Field%1").arg(int(field)));
    edit->SetDigits(0);
    edit->SetLimits(TOptionsModel::Minimum(field), TOptionsModel::Maximum(field));
    edit->setMaxLength(TOptionsModel::MaxLength(field));
    edit->setMaximumWidth(80);
    edit->installEventFilter(this);
    Fields[field] = edit;
    // The buttons and arrow keys step by the field's own rules; the model
    // takes the value each time.
    connect(edit, &TvrcExtendedSpinEdit::ValueStepped, this, [this, field, edit] {
        State.Enter(field);
        edit->SetValue(State.Leave(field, edit->text()).toInt());
    });
    return edit;
}

// The model is built from the current settings and the recorded command before any widget exists;
// FromModel at the end fills the widgets.
TOVLOptionsForm::TOVLOptionsForm(QWidget* parent) : QDialog(parent), State(Settings(), RecordedPreviousCommand()) {
    using F = TOptionsModel;
    setWindowTitle(tr("Preferences"));
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("Pages"));

    // General
    auto* general = new QWidget(pages);
    auto* windows = new QGroupBox(tr(" Windows "), general);
    FontFolderEdit = new QLineEdit(windows);
    FontFolderEdit->setObjectName(QStringLiteral("edWindowsFontsFolder"));
    auto* browseFolder = new QPushButton(tr("..."), windows);
    connect(browseFolder, &QPushButton::clicked, this, [this] {
        // What was typed in the box becomes the browser's starting folder and stays if nothing is
        // picked.
        State.FontFolder = FontFolderEdit->text();
        State.PickedFontFolder(FileDialogs().ExistingFolder(tr("Choose The Windows Font Folder"), State.FontFolder));
        FontFolderEdit->setText(State.FontFolder);
    });
    auto* folderRow = new QHBoxLayout(windows);
    folderRow->addWidget(new QLabel(tr("Font folder"), windows));
    folderRow->addWidget(FontFolderEdit);
    folderRow->addWidget(browseFolder);
    auto* association = new QGroupBox(tr(" Font association "), general);
    association->setObjectName(QStringLiteral("rgAssociateOVLFiles"));
    Associate[0] = new QRadioButton(tr("Associate Ovalin with TrueType Font Files"), association);
    // The text reflects the association state at the moment the dialog opens.
    Associate[1] = new QRadioButton(State.AssociationItem1Text(), association);
    auto* associationLayout = new QVBoxLayout(association);
    associationLayout->addWidget(Associate[0]);
    associationLayout->addWidget(Associate[1]);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(windows);
    generalLayout->addWidget(association);
    generalLayout->addStretch();
    pages->addTab(general, tr("General"));

    // View
    auto* view = new QWidget(pages);
    auto* overview = new QGroupBox(tr(" Font overview "), view);
    auto* overviewForm = new QFormLayout(overview);
    overviewForm->addRow(tr("Glyph width"), NumberField(F::GlyphWidth, overview));
    overviewForm->addRow(tr("Glyph height"), NumberField(F::GlyphHeight, overview));
    overviewForm->addRow(tr("Glyph size"), NumberField(F::GlyphSize, overview));
    UseColorBox = new QCheckBox(tr("Show glyph caption with typecolor "), overview);
    UseColorBox->setObjectName(QStringLiteral("cbUseGlyphNameColor"));
    overviewForm->addRow(UseColorBox);
    auto* samples = new QGroupBox(tr(" Samples Toolbar "), view);
    auto* samplesForm = new QFormLayout(samples);
    samplesForm->addRow(tr("Glyph width"), NumberField(F::SamplesWidth, samples));
    samplesForm->addRow(tr("Glyph height"), NumberField(F::SamplesHeight, samples));
    samplesForm->addRow(tr("Glyph size"), NumberField(F::SamplesSize, samples));
    SamplesFileEdit = new QLineEdit(samples);
    SamplesFileEdit->setObjectName(QStringLiteral("edSamplesFontFileName"));
    auto* browseFile = new QPushButton(tr("..."), samples);
    connect(browseFile, &QPushButton::clicked, this, [this] {
        const QString chosen = FileDialogs().OpenFileName(tr("Samples font"), SamplesFileEdit->text(), QString());
        if (!chosen.isEmpty())
            SamplesFileEdit->setText(chosen);
    });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(SamplesFileEdit);
    fileRow->addWidget(browseFile);
    samplesForm->addRow(tr("Filename"), fileRow);
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->addWidget(overview);
    viewLayout->addWidget(samples);
    pages->addTab(view, tr("View"));

    // Edit
    auto* edit = new QWidget(pages);
    auto* deleting = new QGroupBox(tr(" Delete "), edit);
    auto* deleteForm = new QFormLayout(deleting);
    // The rules by which glyphs are deleted are fixed; the lists only show them.
    const struct {
        const char* label;
        int shown;
    } rules[] = {{"Empty glyph", 2}, {"Simple glyph", 0}, {"Simple glyph [dep] ", 2}, {"Composite glyph", 2}};
    for (const auto& r : rules) {
        auto* list = new QComboBox(deleting);
        list->addItems({tr("Always"), tr("Confirm first"), tr("Not Allowed")});
        list->setCurrentIndex(r.shown);
        list->setEnabled(false);
        deleteForm->addRow(tr(r.label), list);
    }
    auto* undo = new QGroupBox(tr(" Undo limit "), edit);
    auto* undoForm = new QFormLayout(undo);
    UndoLimit = new QComboBox(undo);
    UndoLimit->setObjectName(QStringLiteral("cbUndoLimit"));
    UndoLimit->addItems({tr("Font glyph overview"), tr("Glyph editing")});
    connect(UndoLimit, &QComboBox::currentIndexChanged, this, [this](int row) {
        // What was typed in the other row stays with that row.
        State.Enter(F::MaxCount);
        State.Leave(F::MaxCount, Fields[F::MaxCount]->text());
        State.Enter(F::MaxSize);
        State.Leave(F::MaxSize, Fields[F::MaxSize]->text());
        State.ChooseUndoRow(row == 1 ? F::GlyphEditingRow : F::OverviewRow);
        Fields[F::MaxCount]->SetValue(State.Value(F::MaxCount));
        Fields[F::MaxSize]->SetValue(State.Value(F::MaxSize));
    });
    undoForm->addRow(UndoLimit);
    undoForm->addRow(tr("Max. count"), NumberField(F::MaxCount, undo));
    undoForm->addRow(tr("Max. size [KB]"), NumberField(F::MaxSize, undo));
    auto* glyphOverview = new QGroupBox(tr(" Glyph overview "), edit);
    RedrawBox = new QCheckBox(tr("Redraw glyph while moving"), glyphOverview);
    (new QVBoxLayout(glyphOverview))->addWidget(RedrawBox);
    auto* editLayout = new QVBoxLayout(edit);
    editLayout->addWidget(deleting);
    editLayout->addWidget(undo);
    editLayout->addWidget(glyphOverview);
    pages->addTab(edit, tr("Edit"));

    // Save
    auto* save = new QWidget(pages);
    auto* backup = new QGroupBox(tr(" Backup options "), save);
    CreateBackupBox = new QCheckBox(tr("Always create backup copy (~tf)"), backup);
    BackupOriginalBox = new QCheckBox(tr("Autobackup original file (~bk)"), backup);
    auto* backupLayout = new QVBoxLayout(backup);
    backupLayout->addWidget(CreateBackupBox);
    backupLayout->addWidget(BackupOriginalBox);
    auto* saveLayout = new QVBoxLayout(save);
    saveLayout->addWidget(backup);
    saveLayout->addStretch();
    pages->addTab(save, tr("Save"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ConnectHelpButton(buttons, QStringLiteral("TOVLOptionsForm"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    // This must follow every NumberField call, because FromModel writes to each entry of Fields.
    FromModel();
    pages->setCurrentIndex(0);
}

void TOVLOptionsForm::FromModel() {
    FontFolderEdit->setText(State.FontFolder);
    // Any value other than 0 selects the second button.
    Associate[State.AssociationItem == 0 ? 0 : 1]->setChecked(true);
    for (int f = 0; f < TOptionsModel::FieldCount; ++f)
        Fields[f]->SetValue(State.Value(TOptionsModel::TField(f)));
    UseColorBox->setChecked(State.UseColor);
    SamplesFileEdit->setText(State.SamplesFilename);
    RedrawBox->setChecked(State.RedrawWhileMoving);
    CreateBackupBox->setChecked(State.CreateBackup);
    BackupOriginalBox->setChecked(State.BackupOriginal);
}

void TOVLOptionsForm::ToModel() {
    State.FontFolder = FontFolderEdit->text();
    State.AssociationItem = Associate[0]->isChecked() ? 0 : 1;
    // Every field is read as if it had just lost the focus, the one still
    // being edited included.
    for (int f = 0; f < TOptionsModel::FieldCount; ++f) {
        const auto field = TOptionsModel::TField(f);
        State.Enter(field);
        Fields[f]->SetValue(State.Leave(field, Fields[f]->text()).toInt());
    }
    State.UseColor = UseColorBox->isChecked();
    State.SamplesFilename = SamplesFileEdit->text();
    State.RedrawWhileMoving = RedrawBox->isChecked();
    State.CreateBackup = CreateBackupBox->isChecked();
    State.BackupOriginal = BackupOriginalBox->isChecked();
}

void TOVLOptionsForm::accept() {
    // ToModel comes first, so the field still being edited is committed. If the store cannot be
    // opened, nothing is applied, yet the dialog still closes.
    ToModel();
    auto store = OpenUserSettings();
    if (store && !State.Apply(Settings(), *store))
        Messages().Warning(QStringLiteral("The association of TrueType font files with Ovalin could not be changed."));
    QDialog::accept();
}

bool TOVLOptionsForm::eventFilter(QObject* watched, QEvent* event) {
    // Focus in remembers the field's value; focus out commits the text and shows the clamped
    // result. The event is passed on, not consumed.
    for (int f = 0; f < TOptionsModel::FieldCount; ++f) {
        if (watched != Fields[f])
            continue;
        const auto field = TOptionsModel::TField(f);
        if (event->type() == QEvent::FocusIn)
            State.Enter(field);
        else if (event->type() == QEvent::FocusOut)
            Fields[f]->SetValue(State.Leave(field, Fields[f]->text()).toInt());
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ovl
