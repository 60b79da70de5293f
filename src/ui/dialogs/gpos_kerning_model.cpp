/*
 * Shows a font's GPOS kerning as a two-level item model. The top-level rows list the exception
 * pairs first, in the sorted order of their keys, and then the class pairs. Each class-pair row
 * expands into every first-class × second-class glyph combination in row-major order. Edits go
 * through the held TFontKerning inside a full model reset, and a script change swaps that object
 * for a new one. Character codes for glyphs are gathered once, when the model is built.
 */
#include "dialogs/gpos_kerning_model.h"

#include <algorithm>

#include "font/font.h"
#include "font/glyph_search.h"

namespace ovl {

namespace {

// Class cells list at most this many glyphs before an ellipsis.
constexpr int kClassNamesShown = 4;

}  // namespace

TGposKerningModel::TGposKerningModel(TFTfont& font, QObject* parent)
    : QAbstractItemModel(parent),
      Font(font),
      Kerning(std::make_unique<TFontKerning>(font)),
      Chars(CharactersOfGlyphs(font)) {}

bool TGposKerningModel::Editable() const { return Gpos().Editable(); }

QStringList TGposKerningModel::Scripts() const {
    QStringList tags;
    for (uint32_t tag : Gpos().KernScripts())
        tags << QString::fromStdString(TagToString(tag));
    return tags;
}

QString TGposKerningModel::Script() const {
    // A zero tag means no script was read and gives an empty string.
    return Gpos().ScriptRead() ? QString::fromStdString(TagToString(Gpos().ScriptRead())) : QString();
}

bool TGposKerningModel::SetScript(const QString& tag) {
    // Unknown tags are refused so the model is never rebuilt for a script the table lacks.
    if (!Scripts().contains(tag))
        return false;
    // Every row may change with the script, so views are reset rather than told of single rows.
    beginResetModel();
    Kerning = std::make_unique<TFontKerning>(Font, StringToTag(tag.toStdString()));
    endResetModel();
    return true;
}

QString TGposKerningModel::Notice() const { return QString::fromStdString(Kerning->ReadOnlyReason()); }

// Internal ids: 0 for a top-level row, 1 + the class pair's position for a
// pair inside an expanded class.
QModelIndex TGposKerningModel::index(int row, int column, const QModelIndex& parent) const {
    // Out-of-range rows give an invalid index; rowCount(parent) also returns 0 below pair rows, so
    // pairs never get children.
    if (row < 0 || column < 0 || column >= ColumnCount || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // Example: with 3 exception rows, children of top-level row 5 (class pair 2) get internal id
    // 3, and parent() maps that back to row 3 + 3 − 1 = 5.
    return createIndex(row, column, quintptr(parent.row() - ExceptionCount() + 1));
}

QModelIndex TGposKerningModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(ExceptionCount() + int(child.internalId()) - 1, 0, quintptr(0));
}

int TGposKerningModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return ExceptionCount() + ClassPairCount();
    // Only column 0 of a class-pair row has children.
    if (parent.internalId() != 0 || parent.column() != 0 || parent.row() < ExceptionCount())
        return 0;
    const otl::TKernClassPair& c = Gpos().ClassPairs()[size_t(parent.row() - ExceptionCount())];
    // Counted in 64 bits and capped, since two classes of tens of thousands of glyphs each can
    // exceed an int's range.
    const uint64_t n = uint64_t(Gpos().FirstClassGlyphs(c).size()) * Gpos().SecondClassGlyphs(c).size();
    return int(std::min<uint64_t>(n, uint64_t(INT32_MAX)));
}

int TGposKerningModel::columnCount(const QModelIndex&) const { return ColumnCount; }

bool TGposKerningModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

bool TGposKerningModel::IsPair(const QModelIndex& index) const {
    return index.isValid() && (index.internalId() != 0 || index.row() < ExceptionCount());
}

std::pair<uint16_t, uint16_t> TGposKerningModel::PairOf(const QModelIndex& index) const {
    if (!index.isValid())
        return {0, 0};
    if (index.internalId() == 0 && index.row() < ExceptionCount()) {
        // An exception key packs the left glyph in the high 16 bits and the right glyph in the low
        // 16.
        const uint32_t key = Gpos().Pairs()[size_t(index.row())];
        return {uint16_t(key >> 16), uint16_t(key)};
    }
    const size_t c = index.internalId() != 0 ? index.internalId() - 1 : size_t(index.row() - ExceptionCount());
    const otl::TKernClassPair& cp = Gpos().ClassPairs()[c];
    const auto& firsts = Gpos().FirstClassGlyphs(cp);
    const auto& seconds = Gpos().SecondClassGlyphs(cp);
    // A collapsed class row stands for its first combination.
    if (index.internalId() == 0)
        return {firsts.front(), seconds.front()};
    const size_t row = size_t(index.row());
    // Row-major: with 4 second-class glyphs, child row 9 is firsts[2] with seconds[1].
    return {firsts[row / seconds.size()], seconds[row % seconds.size()]};
}

int TGposKerningModel::ValueOf(const QModelIndex& index) const {
    if (!index.isValid())
        return 0;
    // A class row shows the class pair's own value; a pair's value comes from Gpos().ValueOf and
    // may come from a class.
    if (!IsPair(index))
        return Gpos().ClassPairs()[size_t(index.row() - ExceptionCount())].value;
    const auto [l, r] = PairOf(index);
    return Gpos().ValueOf(l, r).value;
}

QString TGposKerningModel::NameOf(uint16_t glyph) const {
    TNameFormat2 entry;
    // The post lookup takes the glyph number, glyph id + 1; no post table or no name gives an
    // empty string.
    if (Font.HasPost() && Font.Post->GetName(uint16_t(glyph + 1), entry))
        return QString::fromStdString(entry.name);
    return {};
}

QString TGposKerningModel::GlyphText(uint16_t glyph) const {
    QString text = QString::asprintf("%5d ", int(glyph)) + NameOf(glyph);
    const uint32_t c = glyph < Chars.size() ? Chars[glyph] : 0;
    // A zero code means no character; control codes below 0x20 and 0x7F–0x9F are not shown in
    // quotes.
    if (c >= 0x20 && !(c >= 0x7F && c < 0xA0))
        text += QStringLiteral(" '") + QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1) + QLatin1Char('\'');
    return text;
}

QString TGposKerningModel::ClassText(const std::vector<uint16_t>& glyphs) const {
    QStringList shown;
    for (size_t k = 0; k < glyphs.size() && k < size_t(kClassNamesShown); ++k) {
        const uint32_t c = Chars[glyphs[k]];
        shown << (c >= 0x20 && !(c >= 0x7F && c < 0xA0) ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1)
                                                        : NameOf(glyphs[k]));
    }
    if (glyphs.size() > size_t(kClassNamesShown))
        shown << QStringLiteral("...");
    // Example: a class of 6 glyphs shows "[6] " followed by four characters or names and "...".
    return QStringLiteral("[%1] ").arg(glyphs.size()) + shown.join(QLatin1Char(' '));
}

QVariant TGposKerningModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == ValueColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Tooltips carry the same text as the cell.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (!IsPair(index)) {
        const otl::TKernClassPair& c = Gpos().ClassPairs()[size_t(index.row() - ExceptionCount())];
        switch (index.column()) {
        case LeftColumn: return ClassText(Gpos().FirstClassGlyphs(c));
        case RightColumn: return ClassText(Gpos().SecondClassGlyphs(c));
        case ValueColumn: return QString::number(c.value);
        case KindColumn: return tr("class %1/%2").arg(c.class1).arg(c.class2);
        default: return {};
        }
    }
    const auto [l, r] = PairOf(index);
    switch (index.column()) {
    case LeftColumn: return GlyphText(l);
    case RightColumn: return GlyphText(r);
    case ValueColumn: return QString::number(Gpos().ValueOf(l, r).value);
    case KindColumn: {
        const otl::TKernSource s = Gpos().ValueOf(l, r).source;
        return s == otl::TKernSource::Pair ? tr("pair") : s == otl::TKernSource::Class ? tr("class") : QString();
    }
    default: return {};
    }
}

QVariant TGposKerningModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = {"Left", "Right", "Value", "From"};
    return section >= 0 && section < ColumnCount ? tr(names[section]) : QVariant();
}

QModelIndex TGposKerningModel::Find(uint16_t left, uint16_t right) const {
    const auto& keys = Gpos().Pairs();
    const uint32_t key = otl::TGposKerning::Key(left, right);
    // The keys are searched by binary search, which relies on their ascending order; exception
    // rows are checked before any class pair.
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at != keys.end() && *at == key)
        return index(int(at - keys.begin()), 0);
    const auto& classes = Gpos().ClassPairs();
    for (size_t c = 0; c < classes.size(); ++c) {
        const auto& firsts = Gpos().FirstClassGlyphs(classes[c]);
        const auto& seconds = Gpos().SecondClassGlyphs(classes[c]);
        // Each class's glyph lists are likewise searched as sorted lists.
        const auto f = std::lower_bound(firsts.begin(), firsts.end(), left);
        const auto s = std::lower_bound(seconds.begin(), seconds.end(), right);
        if (f == firsts.end() || *f != left || s == seconds.end() || *s != right)
            continue;
        const QModelIndex parentRow = index(ExceptionCount() + int(c), 0);
        // The child row is the row-major position of the combination, matching PairOf.
        return index(int(size_t(f - firsts.begin()) * seconds.size() + size_t(s - seconds.begin())), 0, parentRow);
    }
    return {};
}

int TGposKerningModel::GlyphOfText(const QString& text) const {
    return ovl::FindGlyph(Font, text.trimmed().toStdString()).glyphId;
}

QModelIndex TGposKerningModel::FindGlyph(const QString& text) const {
    const int g = GlyphOfText(text);
    // A negative id means the text matched no glyph.
    if (g < 0)
        return {};
    const auto& keys = Gpos().Pairs();
    // The smallest key with the glyph in its high half is the first exception with that glyph on
    // the left.
    const auto at = std::lower_bound(keys.begin(), keys.end(), uint32_t(g) << 16);
    if (at != keys.end() && (*at >> 16) == uint32_t(g))
        return index(int(at - keys.begin()), 0);
    // The right side is not sorted within the keys, so a linear scan finds the first exception
    // with the glyph on the right.
    for (size_t k = 0; k < keys.size(); ++k)
        if (uint16_t(keys[k]) == g)
            return index(int(k), 0);
    const auto& classes = Gpos().ClassPairs();
    // First all classes where the glyph is on the left, then all where it is on the right.
    for (int side = 0; side < 2; ++side)
        for (size_t c = 0; c < classes.size(); ++c) {
            const auto& firsts = Gpos().FirstClassGlyphs(classes[c]);
            const auto& seconds = Gpos().SecondClassGlyphs(classes[c]);
            const auto& glyphs = side == 0 ? firsts : seconds;
            const auto f = std::lower_bound(glyphs.begin(), glyphs.end(), uint16_t(g));
            if (f == glyphs.end() || *f != g)
                continue;
            const size_t i = size_t(f - glyphs.begin());
            const QModelIndex parentRow = index(ExceptionCount() + int(c), 0);
            // On the left, the row is the first combination with that left glyph; on the right, it
            // is the combination with the class's first left glyph.
            return index(int(side == 0 ? i * seconds.size() : i), 0, parentRow);
        }
    return {};
}

QString TGposKerningModel::Set(uint16_t left, uint16_t right, int value, QString& status) {
    std::string s, why;
    // The edit can add or remove rows or whole classes, so views are reset around it.
    beginResetModel();
    const bool done = Kerning->Set(left, right, value, s, why);
    endResetModel();
    status = QString::fromStdString(s);
    // An empty result means the edit was made; otherwise it holds the reason it was refused, and
    // `status` is set in both cases.
    return done ? QString() : QString::fromStdString(why);
}

QString TGposKerningModel::Delete(uint16_t left, uint16_t right, QString& status) {
    std::string s, why;
    beginResetModel();
    const bool done = Kerning->Delete(left, right, s, why);
    endResetModel();
    status = QString::fromStdString(s);
    // Same contract as Set: empty on success, otherwise the reason.
    return done ? QString() : QString::fromStdString(why);
}

}  // namespace ovl
