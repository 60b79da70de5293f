/*
 * Edits the font's naming table one platform-and-language place at a time, through a model that
 * reads the records and a dialog that shows them. TNamingModel groups the table's consecutive
 * records into platform runs (same platform and encoding). Inside the chosen platform run it
 * groups them again into language runs. Choosing a language loads name ids 0 to 7 into eight
 * lines, each with a check state, stored text and typed text. Check toggles, focus loss, paste,
 * list moves and OK write the lines back through WriteLines, which then rebuilds the runs.
 * TNamingDlg mirrors the model into two lists and eight check-and-edit pairs; its Filling flag and
 * the model's Loading flag keep updates made by the code from writing back or choosing again.
 */
#include "dialogs/naming_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "common/help.h"
#include "dialogs/add_language_dialog.h"
#include "font/datatypes.h"
#include "font/font.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "widgets/list_keys.h"
#include "widgets/spin_edit.h"

namespace ovl {

namespace {

// Indexed by name id 0 to 7; the constructor gives line i the caption at index i.
const char* const kCaptions[TNamingModel::kLines] = {
    "Include copyright notice:",       "Include font family name:", "Include font subfamily name:",
    "Include unique font identifier:", "Include full font name:",   "Include version string:",
    "Include postscript name:",        "Include trademark:",
};

// Family, subfamily and full name: forced on the "English, American" line.
constexpr int kForced[] = {1, 2, 4};

// The language-list text of platform 3 with LCID 1033; ChooseLanguage compares a run's text with
// it to find the American English line.
QString EnglishAmerican() { return LanguageLineText(3, 1033); }

}  // namespace

// --- Model -----------------------------------------------------------------------

TNamingModel::TNamingModel(TFTfont& font) : Doc(font) {
    for (int i = 0; i < kLines; ++i) {
        List[size_t(i)].NameID = uint16_t(i);
        List[size_t(i)].Caption = QString::fromLatin1(kCaptions[i]);
    }
    // The runs must exist before ChoosePlatform can clamp its line against them.
    FindRuns();
    ChoosePlatform(0);
}

TFTname& TNamingModel::Table() { return *Doc.Name; }

// Records are numbered from 1. A run is a stretch of consecutive records sharing a key, so a split
// platform shows twice: records keyed (3,1),(3,1),(1,0),(3,1) give runs of counts 2, 1 and 1.
void TNamingModel::FindRuns() {
    PlatformRuns.clear();
    LanguageRuns.clear();
    if (!Doc.HasName())
        return;
    const TFTname& name = *Doc.Name;
    for (size_t i = 1; i <= name.RecordCount(); ++i) {
        const TOneRec r = name.GetRecord(i);
        if (!PlatformRuns.empty() && PlatformRuns.back().PlatformID == r.platformID &&
            PlatformRuns.back().EncodingID == r.encodingID) {
            ++PlatformRuns.back().Count;
            continue;
        }
        PlatformRuns.push_back({r.platformID, r.encodingID, r.languageID, i, 1,
                                QString::fromStdString(PlatformEncodingName(r.platformID, r.encodingID))});
    }
    // Language runs are found only inside the chosen platform run; without a valid choice they
    // stay empty.
    if (PlatformLine < 0 || size_t(PlatformLine) >= PlatformRuns.size())
        return;
    const TRun& group = PlatformRuns[size_t(PlatformLine)];
    for (size_t i = group.FirstRecord; i < group.FirstRecord + group.Count; ++i) {
        const TOneRec r = name.GetRecord(i);
        if (!LanguageRuns.empty() && LanguageRuns.back().LanguageID == r.languageID) {
            ++LanguageRuns.back().Count;
            continue;
        }
        LanguageRuns.push_back(
            {r.platformID, r.encodingID, r.languageID, i, 1, LanguageLineText(r.platformID, r.languageID)});
    }
}

QStringList TNamingModel::LanguageTexts() const {
    QStringList out;
    for (const TRun& r : LanguageRuns)
        out << r.Text;
    return out;
}

// Clamps the line into the runs (-1 when there are none), then finds the runs again so
// LanguageRuns belong to the new platform. A platform run holds at least one record, so
// LanguageRuns.front() exists here.
void TNamingModel::ChoosePlatform(int line) {
    PlatformLine = PlatformRuns.empty() ? -1 : std::clamp(line, 0, int(PlatformRuns.size()) - 1);
    FindRuns();
    if (PlatformLine < 0) {
        LanguageLine = -1;
        DeleteEnabled = AdvancedEnabled = false;
        return;
    }
    const TRun& group = PlatformRuns[size_t(PlatformLine)];
    Current = {group.PlatformID, group.EncodingID, LanguageRuns.front().LanguageID};
    ChooseLanguage(0);
}

// Does nothing when the platform has no language runs; otherwise clamps the line and reloads all
// eight lines from that run's records.
void TNamingModel::ChooseLanguage(int line) {
    if (LanguageRuns.empty())
        return;
    LanguageLine = std::clamp(line, 0, int(LanguageRuns.size()) - 1);
    const TRun& run = LanguageRuns[size_t(LanguageLine)];
    // While Loading is set, SetChecked changes the check state without writing.
    Loading = true;
    for (TNameLine& l : List) {
        l.Checked = l.HasRecord = l.Edited = false;
        l.CheckEnabled = true;
        l.Stored.clear();
        l.Text.clear();  // a missing string shows "not included." as placeholder
    }
    const TFTname& name = *Doc.Name;
    // Records with name ids 8 and above are skipped and stay in the table untouched by these
    // lines.
    for (size_t i = run.FirstRecord; i < run.FirstRecord + run.Count; ++i) {
        const TOneRec r = name.GetRecord(i);
        Current.LanguageID = r.languageID;
        if (r.nameID < kLines) {
            TNameLine& l = List[r.nameID];  // a later record of the same id wins
            l.Checked = l.HasRecord = true;
            l.Stored = l.Text = QString::fromStdString(r.text);
        }
    }
    // The American English line allows Advanced but never Delete; any other line allows Delete
    // only while the platform has another language left.
    AdvancedEnabled = run.Text == EnglishAmerican();
    if (AdvancedEnabled) {
        // Windows needs these three in American English: they stay, and a
        // missing one is stored empty by the next write.
        DeleteEnabled = false;
        for (int id : kForced) {
            List[size_t(id)].Checked = true;
            List[size_t(id)].CheckEnabled = false;
        }
    } else {
        DeleteEnabled = LanguageRuns.size() > 1;
    }
    Loading = false;
}

// Reads the runs again after the table changed. The lines are reloaded only when the chosen
// platform and language lines no longer hold the key in Current; otherwise they keep their state.
void TNamingModel::Refresh() {
    if (PlatformRuns.empty()) {
        FindRuns();
        ChoosePlatform(0);
        return;
    }
    FindRuns();
    // The lines stay while the chosen language still has its place.
    const bool samePlace = PlatformLine >= 0 && size_t(PlatformLine) < PlatformRuns.size() &&
                           PlatformRuns[size_t(PlatformLine)].PlatformID == Current.PlatformID &&
                           PlatformRuns[size_t(PlatformLine)].EncodingID == Current.EncodingID && LanguageLine >= 0 &&
                           size_t(LanguageLine) < LanguageRuns.size() &&
                           LanguageRuns[size_t(LanguageLine)].LanguageID == Current.LanguageID;
    // ChoosePlatform clamps, so a platform line that fell off the end chooses the last remaining
    // one.
    if (!samePlace)
        ChoosePlatform(PlatformLine);
}

void TNamingModel::EditText(int line, const QString& text) {
    if (line < 0 || line >= kLines)
        return;
    List[size_t(line)].Text = text;
    List[size_t(line)].Edited = true;
}

QString TNamingModel::SetChecked(int line, bool checked) {
    if (line < 0 || line >= kLines)
        return {};
    List[size_t(line)].Checked = checked;
    return Loading ? QString() : WriteLines();
}

// Each line goes through WriteNameLine for the Current key, and refusals are gathered instead of
// stopping the loop. Returns them one per line; the result is empty when nothing was refused or
// the table has no records.
QString TNamingModel::WriteLines() {
    if (!HasRecords())
        return {};
    QStringList refused;
    for (TNameLine& l : List) {
        const QString why = WriteNameLine(*Doc.Name, Current, l);
        if (!why.isEmpty())
            refused << why;
    }
    // A write can add or remove records and move run boundaries, so the runs are found again
    // before the caller refills the lists.
    Refresh();
    return refused.join(QLatin1Char('\n'));
}

// Snapshots the eight check states and texts; the buffer survives a change of language, so text
// can be carried to another language.
void TNamingModel::Copy() {
    std::array<TCopied, kLines> b;
    for (int i = 0; i < kLines; ++i)
        b[size_t(i)] = {List[size_t(i)].Checked, List[size_t(i)].Text};
    Buffer = b;
}

// Does nothing without an earlier Copy or without records.
QString TNamingModel::Paste() {
    if (!Buffer || !HasRecords())
        return {};
    for (int i = 0; i < kLines; ++i) {
        TNameLine& l = List[size_t(i)];
        const TCopied& c = (*Buffer)[size_t(i)];
        // Forced lines keep their check state; only their text is pasted.
        if (l.CheckEnabled)
            l.Checked = c.Checked;
        // A line is marked edited if it already was, has no record yet, or receives text that
        // differs from its stored text.
        l.Edited = l.Edited || !l.HasRecord || c.Text != l.Stored;
        l.Text = c.Text;
    }
    return WriteLines();
}

// Removes name ids 0 to 7 of the current key; other ids of the same language stay.
void TNamingModel::Delete() {
    if (!DeleteEnabled)
        return;
    TFTname& name = *Doc.Name;
    // Walks down from the last record, so a deletion never shifts a record still to be visited;
    // the loop ends when i reaches 0.
    for (size_t i = name.RecordCount(); i >= 1; --i) {
        const TOneRec r = name.GetRecord(i);
        if (r.platformID == Current.PlatformID && r.encodingID == Current.EncodingID &&
            r.languageID == Current.LanguageID && r.nameID < kLines)
            name.DeleteRecord(i);
    }
    ChoosePlatform(PlatformLine);
}

void TNamingModel::AddLanguage(uint16_t lcid) {
    if (!CanAdd())
        return;
    // Creates empty records for all eight ids under the current platform and encoding with the new
    // LCID.
    for (uint16_t id = 0; id < kLines; ++id)
        Doc.Name->SetRecord({Current.PlatformID, Current.EncodingID, lcid, id, {}});
    // Both calls rebuild the runs from the grown table; the second leaves the first platform and
    // its first language chosen.
    ChoosePlatform(PlatformLine);
    ChoosePlatform(0);  // shown afresh: the first platform and its first language
}

// The key of the first record in the chosen language run, or Current when no language is chosen.
TNameKey TNamingModel::AdvancedKey() const {
    if (LanguageLine < 0)
        return Current;
    const TOneRec r = Doc.Name->GetRecord(LanguageRuns[size_t(LanguageLine)].FirstRecord);
    return {r.platformID, r.encodingID, r.languageID};
}

// --- View --------------------------------------------------------------------------

TNamingDlg::TNamingDlg(TFTfont& font, QWidget* parent) : QDialog(parent), State(font) {
    setWindowTitle(tr("Naming Dialog"));
    const char* const groupNames[] = {"GroupBox1", "GroupBox2", "GroupBox3"};
    const char* const groupTitles[] = {" Platforms ", " Language ", " Naming "};
    for (size_t i = 0; i < Groups.size(); ++i) {
        Groups[i] = new QGroupBox(QString::fromLatin1(groupTitles[i]), this);
        Groups[i]->setObjectName(QString::fromLatin1(groupNames[i]));
    }
    ListBox1 = new QListWidget(Groups[0]);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    (new QVBoxLayout(Groups[0]))->addWidget(ListBox1);

    ListBox2 = new QListWidget(Groups[1]);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->installEventFilter(this);
    btnAdd = new QPushButton(QStringLiteral("Add..."), Groups[1]);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), Groups[1]);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto* languageButtons = new QHBoxLayout;
    languageButtons->addWidget(btnAdd);
    languageButtons->addWidget(btnDelete);
    auto* language = new QVBoxLayout(Groups[1]);
    language->addWidget(ListBox2);
    language->addLayout(languageButtons);
    // Every language name reads whole ("German, German (Standard)"), and
    // the platform list beside it takes the same width.
    int widest = 0;
    // Widths come from every language name the add dialog offers, not only the ones present, so
    // the minimum width is fixed from the start.
    const TAddLanguageModel languages({});
    for (const QString& n : languages.Offered())
        widest = std::max(widest, ListBox2->fontMetrics().horizontalAdvance(n));
    // Text width plus both frames, a vertical scroll bar and a 12-pixel margin.
    const int listWidth =
        widest + 2 * ListBox2->frameWidth() + ListBox2->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
    ListBox1->setMinimumWidth(listWidth);
    ListBox2->setMinimumWidth(listWidth);

    auto* naming = new QGridLayout(Groups[2]);
    for (int i = 0; i < TNamingModel::kLines; ++i) {
        auto* check = new QCheckBox(State.Lines()[size_t(i)].Caption, Groups[2]);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        auto* edit = new TvrcExtendedEdit(Groups[2]);
        edit->setObjectName(QStringLiteral("vrcExtendedEdit%1").arg(i + 1));
        edit->setMaxLength(std::numeric_limits<int>::max());  // the table sets the limit
        edit->setPlaceholderText(NotIncludedText());
        edit->installEventFilter(this);
        naming->addWidget(check, 2 * (i % 4), i / 4);
        naming->addWidget(edit, 2 * (i % 4) + 1, i / 4);
        Checks[size_t(i)] = check;
        Edits[size_t(i)] = edit;
        connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
            Edits[size_t(i)]->setEnabled(on);
            // Loading is read before SetChecked because SyncLines sets it while mirroring the
            // model. Toggles made that way must not refill the lists or report.
            const bool loading = State.Loading;
            const QString why = State.SetChecked(i, on);
            if (!loading) {
                FillPlatforms();
                SyncLines();
                Report(why);
            }
        });
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& t) { State.EditText(i, t); });
    }
    Button1 = new QPushButton(QStringLiteral("Copy"), Groups[2]);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnPaste = new QPushButton(QStringLiteral("Paste"), Groups[2]);
    btnPaste->setObjectName(QStringLiteral("btnPaste"));
    btnAdvanced = new QPushButton(QStringLiteral("Advanced..."), Groups[2]);
    btnAdvanced->setObjectName(QStringLiteral("btnAdvanced"));
    auto* namingButtons = new QHBoxLayout;
    namingButtons->addWidget(Button1);
    namingButtons->addWidget(btnPaste);
    namingButtons->addStretch();
    namingButtons->addWidget(btnAdvanced);
    naming->addLayout(namingButtons, 8, 0, 1, 2);
    // With auto-default off, Enter in the dialog does not press these buttons.
    for (QPushButton* b : {btnAdd, btnDelete, Button1, btnPaste, btnAdvanced})
        b->setAutoDefault(false);

    auto* lists = new QVBoxLayout;
    lists->addWidget(Groups[0], 2);
    lists->addWidget(Groups[1], 3);
    auto* row = new QHBoxLayout;
    row->addLayout(lists, 2);
    row->addWidget(Groups[2], 5);
    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TNamingDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    resize(720, 440);

    connect(btnAdd, &QPushButton::clicked, this, &TNamingDlg::AddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TNamingDlg::DeleteClick);
    connect(Button1, &QPushButton::clicked, this, &TNamingDlg::CopyClick);
    connect(btnPaste, &QPushButton::clicked, this, &TNamingDlg::PasteClick);
    connect(btnAdvanced, &QPushButton::clicked, this, &TNamingDlg::AdvancedClick);
    // Filling screens out the row signals that clear, addItems and setCurrentRow raise during a
    // refill; row -1 comes from an emptied list.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (Filling || row < 0)
            return;
        // Text typed for the old place is written before the model moves to the new one.
        CommitTyped();
        State.ChoosePlatform(row);
        FillLanguages();
        SyncLines();
    });
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (Filling || row < 0)
            return;
        CommitTyped();
        State.ChooseLanguage(row);
        SyncLines();
    });

    FillPlatforms();
    SyncLines();
    if (State.HasRecords())
        ListBox1->setFocus();
    else
        for (QGroupBox* g : Groups)
            g->setEnabled(false);
}

// Rebuilds the platform list only when its texts changed, then selects the model's line with
// Filling set, and always refills the languages afterwards.
void TNamingDlg::FillPlatforms() {
    Filling = true;
    QStringList texts;
    for (const auto& r : State.Platforms())
        texts << r.Text;
    QStringList shown;
    for (int i = 0; i < ListBox1->count(); ++i)
        shown << ListBox1->item(i)->text();
    if (shown != texts) {
        ListBox1->clear();
        ListBox1->addItems(texts);
    }
    ListBox1->setCurrentRow(State.Platform());
    Filling = false;
    FillLanguages();
}

void TNamingDlg::FillLanguages() {
    Filling = true;
    const QStringList texts = State.LanguageTexts();
    QStringList shown;
    for (int i = 0; i < ListBox2->count(); ++i)
        shown << ListBox2->item(i)->text();
    if (shown != texts) {
        ListBox2->clear();
        ListBox2->addItems(texts);
    }
    ListBox2->setCurrentRow(State.Language());
    Filling = false;
}

void TNamingDlg::SyncLines() {
    State.Loading = true;  // the check boxes follow the table and write nothing
    for (int i = 0; i < TNamingModel::kLines; ++i) {
        const TNameLine& l = State.Lines()[size_t(i)];
        Checks[size_t(i)]->setChecked(l.Checked);
        Checks[size_t(i)]->setEnabled(l.CheckEnabled);
        // setText runs only on a difference, so an edit being typed in keeps its cursor.
        if (Edits[size_t(i)]->text() != l.Text)
            Edits[size_t(i)]->setText(l.Text);
        Edits[size_t(i)]->setEnabled(l.Checked);
    }
    State.Loading = false;
    btnAdd->setEnabled(State.CanAdd());
    btnDelete->setEnabled(State.CanDelete());
    btnPaste->setEnabled(State.CanPaste());
    btnAdvanced->setEnabled(State.CanAdvanced());
    const bool any = State.HasRecords();
    for (QGroupBox* g : Groups)
        g->setEnabled(any);
}

void TNamingDlg::CommitTyped() {
    // A line changed by keys without a focus change (a list moved by the
    // program, Enter on OK) is stored for the language it was typed for.
    const auto& lines = State.Lines();
    // Nothing is written when no line was typed in.
    if (std::none_of(lines.begin(), lines.end(), [](const TNameLine& l) { return l.Edited; }))
        return;
    const QString why = State.WriteLines();
    Report(why);
}

void TNamingDlg::Report(const QString& why) {
    if (!why.isEmpty())
        Messages().Warning(why);
}

void TNamingDlg::AddClick() {
    if (!State.CanAdd())
        return;
    // The add dialog receives the language texts already present; a cancel or no choice leaves the
    // table alone.
    TAddLocalLanguageDataForm form(State.LanguageTexts(), this);
    if (!ModalDialogs().Accepted(form))
        return;
    const std::optional<uint16_t> lcid = form.Chosen();
    if (!lcid)
        return;
    State.AddLanguage(*lcid);
    FillPlatforms();
    SyncLines();
    ListBox1->setFocus();
}

void TNamingDlg::DeleteClick() {
    // Checked again because the Delete key on the language list also lands here.
    if (!State.CanDelete())
        return;
    State.Delete();
    FillPlatforms();
    SyncLines();
}

void TNamingDlg::CopyClick() {
    State.Copy();
    btnPaste->setEnabled(true);
}

void TNamingDlg::PasteClick() {
    const QString why = State.Paste();
    FillPlatforms();
    SyncLines();
    Report(why);
}

// The advanced form writes to the table itself, so afterwards the model reads the runs again and
// the widgets are refilled.
void TNamingDlg::AdvancedClick() {
    if (!State.CanAdvanced())
        return;
    TAdvancedNamingForm form(State.Table(), State.AdvancedKey(), this);
    ModalDialogs().Exec(form);  // it writes on its own OK
    State.Refresh();
    FillPlatforms();
    SyncLines();
}

bool TNamingDlg::eventFilter(QObject* watched, QEvent* event) {
    // On the language list, Insert and Delete act as the Add and Delete buttons and the key is
    // consumed.
    if (watched == ListBox2) {
        const TListKey key = ListKeyOf(event);
        if (key == TListKey::Insert)
            AddClick();
        else if (key == TListKey::Delete)
            DeleteClick();
        if (key != TListKey::None)
            return true;
    } else if (auto* edit = qobject_cast<TvrcExtendedEdit*>(watched)) {
        // A character refused for the current key is consumed before the edit sees it.
        if (RefuseTypedCharacter(event, State.Key()))
            return true;
        // Leaving an enabled edit writes the lines; once Closing is set, focus changes raised by
        // closing write nothing.
        if (event->type() == QEvent::FocusOut && !Closing && edit->isEnabled()) {
            const QString why = State.WriteLines();
            FillPlatforms();
            SyncLines();
            Report(why);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// OK writes the lines first and stays open, showing why, if any line was refused; Cancel closes
// without writing.
void TNamingDlg::done(int result) {
    if (result == QDialog::Accepted) {
        // OK by Enter may close before the box loses the focus.
        const QString why = State.WriteLines();
        FillPlatforms();
        SyncLines();
        if (!why.isEmpty()) {
            Report(why);
            return;
        }
    }
    // Set before closing so the focus loss that closing raises does not write a second time.
    Closing = true;
    QDialog::done(result);
}

}  // namespace ovl
