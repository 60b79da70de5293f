// The Windows languages a font's names may be given in, and "Add language
// and locale", which offers those the chosen platform lacks.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class QListWidget;

namespace ovl {

struct TLocaleLanguageRecord {
    uint16_t LCID;
    const char* Name;
};

// In the order the dialogs list them.
extern const std::array<TLocaleLanguageRecord, 50> TheLocaleLanguageRecord;

// The line a language run shows: platform 3 by name ("Unknown [n]" for an
// LCID not in the table), other platforms by the decimal languageID.
QString LanguageLineText(uint16_t platformID, uint16_t languageID);

class TAddLanguageModel {
public:
    // `present`: the lines of the language list.
    explicit TAddLanguageModel(const QStringList& present);
    // The table's names, leaving out each one already present (compared
    // without regard to case).
    const QStringList& Offered() const { return Names; }
    // The LCID of the table entry named exactly so.
    static std::optional<uint16_t> LcidOf(const QString& name);

private:
    QStringList Names;
};

class TAddLocalLanguageDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddLocalLanguageDataForm(const QStringList& present, QWidget* parent = nullptr);
    QListWidget* List() const { return ListBox1; }
    // The chosen language's LCID; none without a selected line.
    std::optional<uint16_t> Chosen() const;

private:
    TAddLanguageModel State;
    QListWidget* ListBox1 = nullptr;
};

}  // namespace ovl
