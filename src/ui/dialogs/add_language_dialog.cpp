/*
 * Holds the table of Windows LCIDs and their display names, turns a language record's IDs into the
 * text of a list line, and runs a dialog that offers the table's languages not yet in a given
 * list. TAddLanguageModel filters the names once when built; the form lists them and maps the
 * selected name back to its LCID through LcidOf.
 */
#include "dialogs/add_language_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/help.h"

namespace ovl {

// The names are the program's own, spelling included.
const std::array<TLocaleLanguageRecord, 50> TheLocaleLanguageRecord = {{
    {1052, "Albanian"},
    {1069, "Basque"},
    {1059, "Byelorussian"},
    {1026, "Bulgarian"},
    {1027, "Catalan"},
    {1050, "Croatian"},
    {1029, "Czech"},
    {1030, "Danish"},
    {1043, "Dutch, Dutch (Standard)"},
    {2067, "Dutch, Belgian (Flemish)"},
    {1033, "English, American"},
    {2057, "English, Britsh"},
    {3081, "English, Australian"},
    {4105, "English, Canadian"},
    {5129, "English, New Zealand"},
    {6153, "English, Ireland"},
    {1061, "Estonian"},
    {1035, "Finnish"},
    {1036, "French, French (Standard)"},
    {2060, "French, Belgian"},
    {3084, "French, Canadian"},
    {4108, "French, Swiss"},
    {5132, "French, Luxembourg"},
    {1031, "German, German (Standard)"},
    {2055, "German, Swiss"},
    {3079, "German, Austrian"},
    {4103, "German, Luxembourg"},
    {5127, "German, Liechtenstein"},
    {1032, "Greek"},
    {1038, "Hungarian"},
    {1039, "Icelandic"},
    {1040, "Italian, Italian (Standard)"},
    {2064, "Italian, Swiss"},
    {1062, "Latvian"},
    {1063, "Lithuanian"},
    {1044, "Norwegian, Norwegian (Bokmal)"},
    {2068, "Norwegian, Norwegian (Nynorsk)"},
    {1045, "Polish"},
    {1046, "Portuguese, Portuguese (Brazilian)"},
    {2070, "Portuguese, Portuguese (Standard)"},
    {1048, "Romanian"},
    {1049, "Russian"},
    {1051, "Slovak"},
    {1060, "Slovenian"},
    {1034, "Spanish, Spanish (Traditional Sort)"},
    {2058, "Spanish, Mexican"},
    {3082, "Spanish, Spanish (Modern Sort)"},
    {1053, "Swedish"},
    {1055, "Turkish"},
    {1058, "Ukrainian"},
}};

QString LanguageLineText(uint16_t platformID, uint16_t languageID) {
    // Only platform 3 IDs are looked up in the table; platform 1 with language 0, for example,
    // shows "0".
    if (platformID != 3)
        return QString::number(languageID);
    for (const auto& l : TheLocaleLanguageRecord)
        if (l.LCID == languageID)
            return QString::fromLatin1(l.Name);
    // An LCID missing from the table, such as 9999, shows as "Unknown [9999]".
    return QStringLiteral("Unknown [") + QString::number(languageID) + QStringLiteral("]");
}

TAddLanguageModel::TAddLanguageModel(const QStringList& present) {
    for (const auto& l : TheLocaleLanguageRecord) {
        const QString name = QString::fromLatin1(l.Name);
        // Matching ignores case, so a present line "albanian" also keeps "Albanian" out of the
        // offer.
        if (!present.contains(name, Qt::CaseInsensitive))
            Names << name;
    }
}

std::optional<uint16_t> TAddLanguageModel::LcidOf(const QString& name) {
    for (const auto& l : TheLocaleLanguageRecord)
        if (name == QLatin1String(l.Name))
            return l.LCID;
    return std::nullopt;
}

TAddLocalLanguageDataForm::TAddLocalLanguageDataForm(const QStringList& present, QWidget* parent)
    : QDialog(parent), State(present) {
    setWindowTitle(tr("Add language and locale"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(State.Offered());
    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TAddLocalLanguageDataForm"));
    // A double-click accepts the dialog with the clicked line as the current item.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1);
    layout->addWidget(buttons);
    resize(300, 340);
}

std::optional<uint16_t> TAddLocalLanguageDataForm::Chosen() const {
    const QListWidgetItem* item = ListBox1->currentItem();
    // A list can have a current item that is not selected, so both are required before the name is
    // looked up.
    if (!item || !item->isSelected())
        return std::nullopt;
    return TAddLanguageModel::LcidOf(item->text());
}

}  // namespace ovl
