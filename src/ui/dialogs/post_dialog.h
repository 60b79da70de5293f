// General > Post: the PostScript name of each glyph, one glyph at a time
// with its picture; one of the 258 standard names or a name of its own.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QScrollBar;

namespace ovl {

class TFTfont;
class TGlyphPreview;
class TGlyphSearchField;

// The dialog's rules. Names are stored in the post table as soon as they
// are committed; nothing is undoable.
class TPostModel {
public:
    static constexpr int kMaxNameLength = 128;
    static constexpr int kLargeChange = 10;

    explicit TPostModel(TFTfont& font);

    TFTfont& Font() const { return Doc; }
    int GlyphCount() const;
    int Current() const { return Glyph; }
    // Clamped to the glyphs; nothing is committed here.
    void SetCurrent(int glyph);

    // Names can be edited: the font has glyphs and a format 2.0 post table.
    bool Editable() const;
    // Why the names cannot be edited (empty when they can, or without glyphs).
    QString Note() const;

    // The stored name of the current glyph and its index (below 258: a
    // standard name, whose list position it is; -1 when the font stores
    // none). A format 1.0 table shows the standard names of its order.
    QString StoredName() const;
    int StoredIndex() const;
    // " Glyph: [id] name ".
    QString Caption(const QString& name) const;

    // A name may hold the printable ASCII characters 0x21 to 0x7E, at most
    // 128 of them.
    static bool ValidName(const QString& text);

    enum TCommit { Stored, Unchanged, Refused };
    // The box's text for the current glyph: `picked` is the list position
    // chosen from the list (0..257) or -1 for typed text. A picked standard
    // name takes its index; typed text becomes an own name (a glyph with a
    // standard index gets the next free one). Text equal to what is stored
    // stores nothing.
    TCommit Commit(const QString& text, int picked);
    // Why the last Commit was refused, for the user; empty after any other.
    const QString& Refusal() const { return Why; }
    // Why `text` (typed, or the list's name when `picked` is 0..257) cannot
    // name the current glyph: empty, too long, a character a PostScript name
    // cannot hold (named), or the name of another glyph. Empty when it can.
    QString RefusalFor(const QString& text, int picked) const;

private:
    TFTfont& Doc;
    int Glyph = 0;
    QString Why;
};

class TPostForm : public QDialog {
    Q_OBJECT
public:
    TPostForm(TFTfont& font, QWidget* parent = nullptr);
    TPostModel& Model() { return State; }
    QComboBox* NameBox() const { return NameCombo; }
    QScrollBar* ScrollBar() const { return Scroll; }
    QGroupBox* GlyphGroup() const { return Group; }
    TGlyphPreview* Preview() const { return Picture; }
    QLabel* NoteLabel() const { return NoteText; }
    TGlyphSearchField* SearchField() const { return Search; }

    // OK stores the name being typed first (Enter can close the dialog
    // before the box loses the focus).
    void accept() override;
    // Cancel and Escape drop the name being typed.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    // Stores the typed or picked name; false (after saying why) when refused.
    bool Commit();
    void MoveTo(int glyph);

    TPostModel State;
    QGroupBox* Group = nullptr;
    TGlyphPreview* Picture = nullptr;
    QScrollBar* Scroll = nullptr;
    QComboBox* NameCombo = nullptr;
    TGlyphSearchField* Search = nullptr;
    QLabel* NoteText = nullptr;
    bool Pending = false;  // the box holds text typed or picked since the last commit
    int Picked = -1;       // the list position picked, -1 for typed text
    bool Filling = false;
};

}  // namespace ovl
