// The "Preferences" dialog of Edit > Options: the only place where the user
// changes the stored settings.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "widgets/spin_value.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSettings;

namespace ovl {

class TOVLSettings;
class TvrcExtendedSpinEdit;

// The dialog's rules without widgets: what each field shows, how numbers are
// held in range, and what OK writes. Nothing reaches the settings before
// Apply, the undo limits included.
class TOptionsModel {
public:
    enum TField {
        GlyphWidth,
        GlyphHeight,
        GlyphSize,
        SamplesWidth,
        SamplesHeight,
        SamplesSize,
        MaxCount,  // of the chosen undo row
        MaxSize,   // kilobytes, of the chosen undo row
        FieldCount
    };
    enum TUndoRow { OverviewRow = 0, GlyphEditingRow = 1 };

    // `previousCommand`: the command line of the program that opened ".ttf"
    // files before Ovalin took them, when one was recorded.
    TOptionsModel(const TOVLSettings& settings, const std::optional<QString>& previousCommand);

    QString FontFolder;
    int AssociationItem = 1;  // 0 "Associate Ovalin with TrueType Font Files"
    bool UseColor = true;
    QString SamplesFilename;
    bool RedrawWhileMoving = true;
    bool CreateBackup = true;
    bool BackupOriginal = true;

    QString AssociationItem1Text() const;

    static int Minimum(TField field);
    static int Maximum(TField field);
    static int MaxLength(TField field);
    int Value(TField field) const;
    QString Text(TField field) const { return QString::number(Value(field)); }
    // Focus in and out of a numeric field: text that is not a whole number
    // gives back the value the field had on entering; the value is held in
    // the field's range. Returns what the field shows.
    void Enter(TField field);
    QString Leave(TField field, const QString& text);
    QString Step(TField field, int delta);

    TUndoRow UndoRow() const { return Row; }
    void ChooseUndoRow(TUndoRow row) { Row = row; }

    // "..." beside "Font folder": the folder always ends with a separator.
    void PickedFontFolder(const QString& path);

    // OK: stores every value in `settings` and `store`, and takes or gives
    // back the ".ttf" association. False when the association could not be
    // changed (everything else is stored all the same).
    bool Apply(TOVLSettings& settings, QSettings& store) const;

    // The program named by a recorded command line, as item 1 shows it.
    static QString ProgramName(const QString& command);

private:
    void Set(TField field, int value);
    // The numeric field's rules for one field, showing `value`.
    static TSpinValue FieldRules(TField field, int value);

    std::optional<QString> PreviousCommand;
    bool WasAssociated = false;
    std::array<int, SamplesSize + 1> Sizes{};
    int UndoCount[2] = {0, 0};
    int UndoSize[2] = {0, 0};
    TUndoRow Row = OverviewRow;
    int Remembered = 0;
};

class TOVLOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOVLOptionsForm(QWidget* parent = nullptr);
    TOptionsModel& Model() { return State; }
    TvrcExtendedSpinEdit* Field(TOptionsModel::TField field) const { return Fields[field]; }

    // Stores the values (OK); Cancel and Escape store nothing.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FromModel();
    void ToModel();
    QWidget* NumberField(TOptionsModel::TField field, QWidget* parent);

    TOptionsModel State;
    TvrcExtendedSpinEdit* Fields[TOptionsModel::FieldCount] = {};
    QLineEdit* FontFolderEdit = nullptr;
    QLineEdit* SamplesFileEdit = nullptr;
    QRadioButton* Associate[2] = {};
    QCheckBox* UseColorBox = nullptr;
    QCheckBox* RedrawBox = nullptr;
    QCheckBox* CreateBackupBox = nullptr;
    QCheckBox* BackupOriginalBox = nullptr;
    QComboBox* UndoLimit = nullptr;
};

}  // namespace ovl
