/*
 * Shows each glyph's name from the font's post table, one glyph at a time. For format 2 tables the
 * user can pick a standard Macintosh name or type an own one. TPostModel reads and checks names
 * and writes them into the font. TPostForm shows the current glyph and keeps a pending edit, which
 * Commit hands to the model whenever the glyph changes, the box loses focus, Enter is pressed or
 * OK closes. A refused name keeps the dialog on its glyph with the text left for mending, and
 * names stored while moving stay in the font even if the dialog is then cancelled.
 */
#include "dialogs/post_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "common/help.h"
#include "dialogs/glyph_preview.h"
#include "font/font.h"
#include "platform/messages.h"
#include "widgets/glyph_search.h"

namespace ovl {

TPostModel::TPostModel(TFTfont& font) : Doc(font) {}

int TPostModel::GlyphCount() const { return Doc.NumGlyphs(); }

// Held in 0..count-1; with no glyphs the current glyph is 0.
void TPostModel::SetCurrent(int glyph) { Glyph = std::clamp(glyph, 0, std::max(0, GlyphCount() - 1)); }

// Only format 2 stores per-glyph names that can be rewritten.
bool TPostModel::Editable() const { return GlyphCount() > 0 && Doc.HasPost() && Doc.Post->format == TFTpost::kFormat2; }

QString TPostModel::Note() const {
    if (GlyphCount() == 0 || Editable())
        return {};
    // Format 1 gets its own note; any other case without stored glyph names gets the general one.
    if (Doc.HasPost() && Doc.Post->format == TFTpost::kFormat1)
        return QStringLiteral(
            "This font stores no glyph names of its own: its glyphs take the standard names "
            "in order, which cannot be changed here.");
    return QStringLiteral("This font stores no glyph names: they cannot be changed here.");
}

// Gives the name index stored for the current glyph: below kFirstOwnIndex a standard name, at or
// above it an own name, and -1 when there is none.
int TPostModel::StoredIndex() const {
    if (GlyphCount() == 0 || !Doc.HasPost())
        return -1;
    if (Doc.Post->format == TFTpost::kFormat1)
        return Glyph < TFTpost::kFirstOwnIndex ? Glyph : -1;
    TNameFormat2 entry;
    // Glyph numbers passed to GetName count from 1. A format 2 table lacking the glyph's entry is
    // read as index 0, the padding it gets when written.
    if (!Doc.Post->GetName(uint16_t(Glyph + 1), entry))
        return Doc.Post->format == TFTpost::kFormat2 ? 0 : -1;
    return entry.index;
}

QString TPostModel::StoredName() const {
    const int index = StoredIndex();
    if (index < 0)
        return {};
    // A standard index names a glyph without a stored string.
    if (index < TFTpost::kFirstOwnIndex)
        return QString::fromLatin1(StandardMacGlyphNames[size_t(index)]);
    TNameFormat2 entry;
    Doc.Post->GetName(uint16_t(Glyph + 1), entry);
    return QString::fromLatin1(entry.name.c_str());
}

QString TPostModel::Caption(const QString& name) const {
    // Glyph 5 named A gives " Glyph: [5] A ".
    return QStringLiteral(" Glyph: [%1] %2 ").arg(Glyph).arg(name);
}

bool TPostModel::ValidName(const QString& text) {
    // Same rule as RefusalFor's character checks, but only a yes or no; an empty text passes here.
    if (text.size() > kMaxNameLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x21 && c.unicode() <= 0x7E; });
}

QString TPostModel::RefusalFor(const QString& text, int picked) const {
    // A picked standard name is taken from the table and skips the checks on typed text; only its
    // uniqueness is checked.
    const bool standard = picked >= 0 && picked < TFTpost::kFirstOwnIndex;
    const QString name = standard ? QString::fromLatin1(StandardMacGlyphNames[size_t(picked)]) : text;
    if (!standard) {
        if (name.isEmpty())
            return QStringLiteral("A glyph name cannot be empty.");
        if (name.size() > kMaxNameLength)
            return QStringLiteral("A glyph name may hold at most %1 characters; this one has %2.")
                .arg(kMaxNameLength)
                .arg(name.size());
        const QList<uint> chars = name.toUcs4();
        // Characters are checked by code point, so a character outside the BMP is reported once,
        // as U+1F600 say, not as two halves.
        for (uint c : chars)
            if (c < 0x21 || c > 0x7E) {
                const char32_t ch = c;
                // Control characters are given by code only; a printable one is also quoted, so a
                // space gives U+0020 " ".
                const QString shown =
                    c < 0x20 || c == 0x7F ? QString() : QStringLiteral(" \"%1\"").arg(QString::fromUcs4(&ch, 1));
                return QStringLiteral(
                           "A glyph name may hold only the characters ! to ~ of ASCII, without spaces: "
                           "\"%1\" holds U+%2%3.")
                    .arg(name)
                    .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                    .arg(shown);
            }
    }
    // The name of every other glyph.
    const std::string wanted = name.toStdString();
    const std::vector<TNameFormat2>& entries = Doc.Post->Entries();
    // Entry i belongs to glyph i. Entries past the glyph count and the current glyph itself are
    // skipped, so storing a glyph's present name again is no clash.
    for (size_t i = 0; i < entries.size() && i < size_t(GlyphCount()); ++i) {
        if (int(i) == Glyph)
            continue;
        const TNameFormat2& e = entries[i];
        // Standard entries compare by their table name, own ones by their stored string.
        const bool same =
            e.index < TFTpost::kFirstOwnIndex ? wanted == StandardMacGlyphNames[e.index] : wanted == e.name;
        if (same)
            return QStringLiteral("The glyph [%1] is already named \"%2\": two glyphs cannot share a name.")
                .arg(i)
                .arg(name);
    }
    return {};
}

TPostModel::TCommit TPostModel::Commit(const QString& text, int picked) {
    // Cleared first, so a refusal for a table that cannot be edited carries no message.
    Why.clear();
    if (!Editable())
        return Refused;
    TFTpost& post = *Doc.Post;
    // Glyph numbers count from 1.
    const uint16_t number = uint16_t(Glyph + 1);
    // A table shorter than the glyph count is written padded with index 0:
    // give the glyph its entry now so the name has a place.
    if (post.EntryCount() < size_t(GlyphCount())) {
        std::vector<TNameFormat2> entries = post.Entries();
        entries.resize(size_t(GlyphCount()));
        post.SetEntries(std::move(entries));
    }
    TNameFormat2 entry;
    post.GetName(number, entry);
    // A list pick stores the standard index with no own string.
    if (picked >= 0 && picked < TFTpost::kFirstOwnIndex) {
        // Picking the name already stored does nothing.
        if (entry.index == picked)
            return Unchanged;
        Why = RefusalFor(text, picked);
        if (!Why.isEmpty())
            return Refused;
        return post.SetName(number, TNameFormat2{uint16_t(picked), {}}) ? Stored : Refused;
    }
    // Typed text equal to the stored name, standard or own, is no change.
    if (text == StoredName())
        return Unchanged;
    Why = RefusalFor(text, -1);
    if (!Why.isEmpty())
        return Refused;
    // A glyph that had a standard name gets a fresh own index; one that had an own name keeps its
    // index, and only its string changes.
    if (entry.index < TFTpost::kFirstOwnIndex)
        entry.index = post.NextFreeIndex();
    entry.name = text.toStdString();
    // A SetName failure is a refusal with no message.
    return post.SetName(number, entry) ? Stored : Refused;
}

TPostForm::TPostForm(TFTfont& font, QWidget* parent) : QDialog(parent), State(font) {
    setWindowTitle(tr("Post Dialog"));
    Group = new QGroupBox(QStringLiteral(" Glyph name "), this);
    Group->setObjectName(QStringLiteral("GroupBox2"));
    Picture = new TGlyphPreview(137, 129, Group);
    Picture->setObjectName(QStringLiteral("Image1"));
    Scroll = new QScrollBar(Qt::Vertical, Group);
    Scroll->setObjectName(QStringLiteral("ScrollBar1"));
    Scroll->setMinimum(0);
    // A page moves kLargeChange glyphs, the same step passed to StepGlyph for the preview's keys.
    Scroll->setPageStep(TPostModel::kLargeChange);
    Scroll->setSingleStep(1);
    Scroll->setFixedHeight(129);
    NameCombo = new QComboBox(Group);
    NameCombo->setObjectName(QStringLiteral("cbGlyphName"));
    NameCombo->setEditable(true);
    // Typed names are never added to the list, so its rows stay the standard names.
    NameCombo->setInsertPolicy(QComboBox::NoInsert);
    NameCombo->setMaxVisibleItems(20);
    // Rows are the standard names in index order: row n is stored index n, which Refresh relies
    // on.
    for (const char* n : StandardMacGlyphNames)
        NameCombo->addItem(QString::fromLatin1(n));
    // Whatever is typed stays as typed: a name a PostScript name cannot be
    // is refused with a message when it is stored.
    // The box's completer would pick list items while typing: a name is
    // picked from the list only through `activated`.
    NameCombo->setCompleter(nullptr);
    // Both the box and its line edit are filtered, for Enter and for losing focus.
    NameCombo->installEventFilter(this);
    NameCombo->lineEdit()->installEventFilter(this);
    NoteText = new QLabel(Group);
    NoteText->setObjectName(QStringLiteral("lbNote"));
    NoteText->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(Picture);
    top->addWidget(Scroll);
    top->addStretch();
    Search = new TGlyphSearchField(font, Group);
    // Moving on stores the name typed, as the scroll bar does.
    connect(Search, &TGlyphSearchField::GlyphFound, this, [this](int glyph) { MoveTo(glyph); });
    auto* groupLayout = new QVBoxLayout(Group);
    groupLayout->addLayout(top);
    groupLayout->addWidget(Search);
    groupLayout->addWidget(NameCombo);
    groupLayout->addWidget(NoteText);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    ConnectHelpButton(buttons, QStringLiteral("TPostForm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TPostForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TPostForm::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group);
    layout->addWidget(buttons);
    // The dialog takes the size its contents need, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Group->setMinimumWidth(260);

    connect(NameCombo, &QComboBox::activated, this, [this](int index) {
        // Ignored while Refresh sets the box. A pick is only remembered here and is stored by
        // Commit.
        if (Filling)
            return;
        Pending = true;
        Picked = index;
        Group->setTitle(State.Caption(NameCombo->itemText(index)));
    });
    // textEdited comes only from the user's typing, not from setEditText, so Refresh needs no
    // guard here; typing drops any earlier pick.
    connect(NameCombo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        Pending = true;
        Picked = -1;
        Group->setTitle(State.Caption(text));
    });
    // The name typed belongs to the glyph shown: it is committed before
    // the scroll bar (which never takes the focus) shows another.
    connect(Scroll, &QScrollBar::valueChanged, this, [this](int value) {
        // Refresh sets the bar's value under Filling; without this check, showing a glyph would
        // commit and move again.
        if (Filling)
            return;
        MoveTo(value);
    });
    // StepGlyph turns the key into the glyph to show; MoveTo commits the pending name first.
    connect(Picture, &TGlyphPreview::KeyPressed, this,
            [this](int key) { MoveTo(StepGlyph(State.Current(), key, State.GlyphCount(), TPostModel::kLargeChange)); });

    const bool glyphs = State.GlyphCount() > 0;
    // Names can be changed only in format 2 tables; other tables show the note instead.
    NameCombo->setEnabled(State.Editable());
    Scroll->setEnabled(glyphs);
    Scroll->setMaximum(std::max(0, State.GlyphCount() - 1));
    NoteText->setText(State.Note());
    NoteText->setVisible(!State.Note().isEmpty());
    // The first glyph is shown on opening.
    State.SetCurrent(0);
    Refresh();
    NameCombo->setFocus();
}

void TPostForm::Refresh() {
    // While Filling is set, the box's and bar's signals, raised by the settings below, do nothing.
    Filling = true;
    Scroll->setValue(State.Current());
    const QString name = State.StoredName();
    Group->setTitle(State.Caption(name));
    // The preview takes glyph numbers from 1, and no font when there are no glyphs.
    Picture->SetGlyph(State.GlyphCount() > 0 ? &State.Font() : nullptr, State.Current() + 1);
    const int index = State.StoredIndex();
    // A standard index selects its list row; own and missing names select none. Either way, the
    // text set next shows the stored name.
    if (index >= 0 && index < NameCombo->count())
        NameCombo->setCurrentIndex(index);
    else
        NameCombo->setCurrentIndex(-1);
    NameCombo->setEditText(name);
    // What is shown is what is stored, so nothing is pending.
    Pending = false;
    Picked = -1;
    Filling = false;
}

bool TPostForm::Commit() {
    // With nothing edited, the move or close goes on.
    if (!Pending)
        return true;
    Pending = false;
    const QString typed = NameCombo->currentText();
    // A refusal with no message, as when the table cannot be edited, counts as no refusal, so the
    // dialog still moves or closes.
    const bool refused = State.Commit(typed, Picked) == TPostModel::Refused && !State.Refusal().isEmpty();
    Picked = -1;
    // The box and caption show what is stored now; a refused name stays
    // in the box, to be mended.
    Refresh();
    if (refused) {
        Messages().Warning(State.Refusal());
        NameCombo->setEditText(typed);
        // Pending again, so the next move, focus change or OK tries the mended name.
        Group->setTitle(State.Caption(typed));
        Pending = true;
        NameCombo->setFocus();
        NameCombo->lineEdit()->selectAll();
    }
    // False keeps the caller from moving or closing.
    return !refused;
}

void TPostForm::MoveTo(int glyph) {
    if (!Commit())
        return;  // stays on the glyph whose name was refused
    State.SetCurrent(glyph);
    Refresh();
}

void TPostForm::accept() {
    // A refused name keeps the dialog open.
    if (!Commit())
        return;
    QDialog::accept();
}

void TPostForm::reject() {
    // Dropping the pending name first means a focus-out while the dialog closes commits nothing.
    // Names stored by earlier moves stay in the font.
    Pending = false;
    QDialog::reject();
}

bool TPostForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == NameCombo->lineEdit()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The box would pick a list item that reads like the typed text:
            // Enter stores the text as typed and goes on to the dialog's
            // default button.
            if (Commit())
                QDialog::keyPressEvent(static_cast<QKeyEvent*>(event));
            // The key is consumed either way, so the box never handles it; after a refusal nothing
            // closes.
            return true;
        }
    }
    // Leaving the box commits the typed name, so Tab or a click elsewhere stores it.
    if (event->type() == QEvent::FocusOut && (watched == NameCombo || watched == NameCombo->lineEdit())) {
        // The list popup takes the focus while open: that is no leaving.
        if (!NameCombo->view()->isVisible())
            Commit();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ovl
