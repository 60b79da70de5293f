// The Kerning dialog's pairs for a font kerned in GPOS: the pairs the kern
// feature's pair records name (the exceptions), then its class pairs, each of
// which expands to the glyph pairs of its two classes. Nothing is expanded
// before a view asks: a font whose classes make hundreds of thousands of
// pairs opens with one row per exception and per class pair.
#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "font/kerning.h"

namespace ovl {

class TFTfont;

class TGposKerningModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { LeftColumn, RightColumn, ValueColumn, KindColumn, ColumnCount };

    explicit TGposKerningModel(TFTfont& font, QObject* parent = nullptr);

    bool Editable() const;
    // The scripts the font kerns, as tags ("latn"), and the one listed.
    QStringList Scripts() const;
    QString Script() const;
    // Lists the kerning of another script; false when the font does not kern it.
    bool SetScript(const QString& tag);
    // Why the pairs cannot be changed (a damaged table); empty otherwise.
    QString Notice() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int ExceptionCount() const { return int(Gpos().Pairs().size()); }
    int ClassPairCount() const { return int(Gpos().ClassPairs().size()); }

    // A row of one glyph pair (an exception or a pair of an expanded class).
    bool IsPair(const QModelIndex& index) const;
    // The glyph pair of a row; a class row gives the first glyph of each class.
    std::pair<uint16_t, uint16_t> PairOf(const QModelIndex& index) const;
    int ValueOf(const QModelIndex& index) const;
    // The row of a glyph pair: its exception row, else its row in the first
    // class pair that holds it; invalid when the feature does not kern it.
    QModelIndex Find(uint16_t left, uint16_t right) const;
    // The first row whose left glyph, else whose right glyph, is the glyph
    // the text names as every search field reads it (FindGlyph: a glyph id,
    // a character, a code or a name). Invalid when none.
    QModelIndex FindGlyph(const QString& text) const;
    int GlyphOfText(const QString& text) const;

    // " 36 A 'A'": glyph id, name and character.
    QString GlyphText(uint16_t glyph) const;

    // Set or delete a pair as the kerning rules do; the rows are read again.
    // Empty on success with `status` saying where it went; the message
    // otherwise.
    QString Set(uint16_t left, uint16_t right, int value, QString& status);
    QString Delete(uint16_t left, uint16_t right, QString& status);

private:
    const otl::TGposKerning& Gpos() const { return Kerning->Gpos(); }
    QString ClassText(const std::vector<uint16_t>& glyphs) const;
    QString NameOf(uint16_t glyph) const;

    TFTfont& Font;
    std::unique_ptr<TFontKerning> Kerning;
    std::vector<uint32_t> Chars;  // by glyph id, 0 for none
};

}  // namespace ovl
