/*
 * Loads a TrueType font image into parsed table objects, keeps every table it cannot parse as raw
 * bytes, and writes the whole font back to disk. Loading checks the offset table and directory in
 * LoadImage, then ParseTables fills the parsed slots, repairs loca lengths and glyph boxes, and
 * records each problem as text. Saving runs RecalculateMetrics, then BuildFileImage, then
 * WriteFileAtomically. StoredTables holds a hash stamp of each table as last read or saved, so
 * SaveToFile can report which tables were rewritten, kept or dropped.
 */
#include "font/font.h"
#include "font/variations/instance.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace ovl {

namespace {

constexpr Tag kHead = MakeTag("head"), kHhea = MakeTag("hhea"), kMaxp = MakeTag("maxp"), kHmtx = MakeTag("hmtx"),
              kGlyf = MakeTag("glyf"), kLoca = MakeTag("loca"), kOS2 = MakeTag("OS/2");

// One table directory entry as read; consumed becomes true once a parser has taken the table, and
// only unconsumed records are copied into RawTables.
struct DirRecord {
    Tag tag;
    uint32_t checkSum;
    uint32_t offset;
    uint32_t length;
    bool consumed = false;
};

std::string ErrnoText(int err) { return std::strerror(err); }

// Read into storage that is not cleared first: a large font is written
// once, not twice.
bool ReadWholeFile(const std::string& path, TSharedBytes& out, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0) {
        error = "cannot determine the file size";
        ::close(fd);
        return false;
    }
    const size_t size = size_t(st.st_size);
    auto data = std::make_shared_for_overwrite<uint8_t[]>(size);
    size_t done = 0;
    while (done < size) {
        // A short read is normal; the loop goes on from `done` until all `size` bytes are in.
        // EINTR retries without counting as a failure.
        ssize_t k = ::read(fd, data.get() + done, size - done);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            error = k < 0 ? ErrnoText(errno) : "read error";
            ::close(fd);
            return false;
        }
        done += size_t(k);
    }
    ::close(fd);
    out = {std::move(data), size};
    return true;
}

// The sfnt table checksum: big-endian 32-bit words summed with wraparound, with a short tail
// padded by zeros. For the bytes 01 02 03 04 05 the sum is 0x01020304 + 0x05000000 = 0x06020304.
uint32_t CheckSum(ByteSpan data) {
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= data.size(); i += 4)
        sum += (uint32_t(data[i]) << 24) | (uint32_t(data[i + 1]) << 16) | (uint32_t(data[i + 2]) << 8) | data[i + 3];
    if (i < data.size()) {
        uint32_t last = 0;
        for (size_t k = 0; k < 4; ++k)
            last = (last << 8) | (i + k < data.size() ? data[i + k] : 0);
        sum += last;
    }
    return sum;
}

// `h` is the running hash, so calls can be chained over several spans as if they were one stream.
// A tail shorter than 8 bytes is taken in one byte at a time.
uint64_t HashBytes(ByteSpan data, uint64_t h) {
    // 64-bit FNV-1a over 8-byte words, each mixed before it is taken in.
    size_t i = 0;
    for (; i + 8 <= data.size(); i += 8) {
        uint64_t w = 0;
        for (size_t k = 0; k < 8; ++k)
            w = (w << 8) | data[i + k];
        w *= 0x9E3779B97F4A7C15ull;
        w ^= w >> 29;
        h = (h ^ w) * 0x100000001B3ull;
    }
    for (; i < data.size(); ++i)
        h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

// The stamps of every table of a file image whose directory has been checked.
std::vector<TTableStamp> StampTables(ByteSpan image) {
    // Bounds are checked again here, and a record that points outside the image gets no stamp. The
    // directory's checksum field is skipped, so a stamp reflects only the table's bytes.
    std::vector<TTableStamp> stamps;
    Reader r(image);
    r.Seek(4);
    const uint16_t n = r.U16();
    r.Seek(12);
    for (uint16_t i = 0; i < n && r.Ok(); ++i) {
        const Tag tag = r.U32();
        r.U32();
        const uint32_t offset = r.U32(), length = r.U32();
        if (offset > image.size() || length > image.size() - offset)
            continue;
        const ByteSpan t = image.subspan(offset, length);
        uint64_t h = 0xCBF29CE484222325ull;
        // Bytes 8 to 11 of head hold checkSumAdjustment, which changes with any other table.
        // Hashing around them means a head whose other fields match keeps the same stamp.
        if (tag == kHead && t.size() >= 12)
            h = HashBytes(t.subspan(12), HashBytes(t.first(8), h));
        else
            h = HashBytes(t, h);
        stamps.push_back({tag, length, h});
    }
    // Sorted by tag, so stamps from two images line up tag by tag.
    std::sort(stamps.begin(), stamps.end(), [](const TTableStamp& a, const TTableStamp& b) { return a.tag < b.tag; });
    return stamps;
}

}  // namespace

// Builds the one-line summary of LastSave. For example, Rewritten {head, glyf} and Kept {cmap}
// give "rewrote head, glyf; kept 1 table as read: cmap".
std::string FormatSaveReport(const TSaveReport& r) {
    auto join = [](const std::vector<std::string>& list) {
        std::string s;
        for (size_t i = 0; i < list.size(); ++i)
            s += (i ? ", " : "") + list[i];
        return s;
    };
    std::string text = r.Rewritten.empty() ? "rewrote no table" : "rewrote " + join(r.Rewritten);
    if (!r.Kept.empty())
        text += "; kept " + (r.Kept.size() == 1 ? std::string("1 table") : std::to_string(r.Kept.size()) + " tables") +
                " as read: " + join(r.Kept);
    if (!r.Dropped.empty())
        text += "; dropped " + join(r.Dropped);
    return text;
}

TFTfont::TFTfont() { UndoManager.SetAllowGroupUndo(false); }
TFTfont::~TFTfont() = default;

// Each message is kept in Messages and also passed to OnMessage when a callback is set.
void TFTfont::Message(TMessageKind kind, const std::string& text) {
    TMessage m{kind, text};
    Messages.push_back(m);
    if (OnMessage)
        OnMessage(m);
}

// Searches only the raw tables and returns the first match. The pointer is into the RawTables
// vector, so it is invalidated when that vector changes.
const TFTunknown* TFTfont::FindRaw(const std::string& tag) const {
    Tag t = StringToTag(tag);
    for (const auto& r : RawTables)
        if (r.tag == t)
            return &r;
    return nullptr;
}

uint16_t TFTfont::TableCount() const {
    size_t n = RawTables.size();
    // glyf counts twice because a parsed glyf is always written together with its own loca.
    n += HasHead() + HasHhea() + HasMaxp() + HasHmtx() + (HasGlyf() ? 2 : 0);
    n += HasOS2() + HasCmap() + HasName() + HasPost();
    // An emptied kern or gasp table is left out of the file.
    n += (HasKern() && !Kern->IsEmpty()) + (HasGasp() && !Gasp->IsEmpty());
    return static_cast<uint16_t>(n);
}

void TFTfont::AddTableRecord(const std::string&) {}

// Removes every raw table with this tag; parsed table slots are not touched.
void TFTfont::RemoveTableRecord(const std::string& tag) {
    Tag t = StringToTag(tag);
    RawTables.erase(std::remove_if(RawTables.begin(), RawTables.end(), [t](const TFTunknown& r) { return r.tag == t; }),
                    RawTables.end());
}

bool TFTfont::LoadFromFile(const std::string& path) {
    TSharedBytes image;
    std::string error;
    if (!ReadWholeFile(path, image, error)) {
        // On a read failure FileSize keeps its previous value.
        Message(TMessageKind::Information, "Corrupted TrueType Font File: \n\r" + path + "\n\r" + error);
        return false;
    }
    FileSize = int64_t(image.size);
    // The glyph table keeps the bytes of the glyphs it holds compact.
    return LoadImage(image.Span(), path, image);
}

// No owner is given, so nothing may keep a reference to `image` beyond this call.
bool TFTfont::LoadFromMemory(ByteSpan image, const std::string& name) { return LoadImage(image, name, {}); }

bool TFTfont::LoadImage(ByteSpan image, const std::string& name, const TSharedBytes& owner) {
    auto corrupted = [&](const std::string& why) {
        Message(TMessageKind::Information, "Corrupted TrueType Font File: \n\r" + name + "\n\r" + why);
        return false;
    };
    // Every check before ParseTables runs guarantees that the directory and all table ranges lie
    // inside the image; ParseTables relies on this when it takes subspans.
    if (image.size() < 12)
        return corrupted("the file is shorter than the 12-byte offset table");
    Reader r(image);
    uint32_t version = r.U32();
    if (version == MakeTag("ttcf"))
        return corrupted("this is a font collection (ttcf); Ovalin edits single TrueType fonts");
    if (version == MakeTag("OTTO"))
        return corrupted("this font has PostScript outlines (OTTO); Ovalin edits TrueType outlines");
    uint16_t numTables = r.U16();
    if (numTables == 0)
        return corrupted("the file holds no tables");
    // The sum is done in 64 bits, so a large numTables cannot wrap below the image size.
    if (uint64_t(12) + 16ull * numTables > image.size())
        return corrupted("the table directory claims " + std::to_string(numTables) + " tables beyond the file end");
    r.Seek(12);
    for (uint16_t i = 0; i < numTables; ++i) {
        Tag tag = r.U32();
        r.U32();
        uint64_t offset = r.U32(), length = r.U32();
        // offset and length are widened to 64 bits before they are added, so offset + length
        // cannot overflow.
        if (offset > image.size() || offset + length > image.size())
            return corrupted("table '" + TagToString(tag) + "' lies beyond the file end");
    }
    // The version is kept for BuildFileImage, which writes it back unchanged.
    SfntVersion = version;
    // Stamps are taken from the image exactly as read, before any parser or repair changes a
    // table.
    StoredTables = StampTables(image);
    bool ok = false;
    try {
        // A reader that runs out of memory throws bad_alloc; it is turned into a corrupted-file
        // message rather than escaping the load.
        ok = ParseTables(image, owner);
    } catch (const std::bad_alloc&) {
        return corrupted("not enough memory to read the font");
    }
    if (!ok)
        return corrupted("the tables could not be read");
    return true;
}

bool TFTfont::ParseTables(ByteSpan image, const TSharedBytes& owner) {
    Reader r(image);
    r.Seek(4);
    uint16_t numTables = r.U16();
    r.Seek(12);
    std::vector<DirRecord> records;
    records.reserve(numTables);
    // TableInfo lists every directory record, including duplicates and zero-length ones; `records`
    // holds only the first non-empty record of each tag.
    TableInfo.clear();
    for (uint16_t i = 0; i < numTables; ++i) {
        DirRecord d{r.U32(), r.U32(), r.U32(), r.U32()};
        std::string tag = TagToString(d.tag);
        TableInfo.push_back({tag, TableDescription(tag), d.length, IsParsedTable(tag), false});
        bool duplicate =
            std::any_of(records.begin(), records.end(), [&](const DirRecord& o) { return o.tag == d.tag; });
        if (duplicate) {
            // Two records with one tag make an invalid file: keep the first.
            Problems.push_back("'" + tag + "': a second directory record with this tag was dropped");
            continue;
        }
        // A zero-length table is neither parsed nor kept raw, so it is absent from the saved file.
        if (d.length == 0)
            continue;  // empty tables disappear
        records.push_back(d);
    }
    auto find = [&](Tag t) -> DirRecord* {
        for (auto& d : records)
            if (d.tag == t)
                return &d;
        return nullptr;
    };
    auto span = [&](const DirRecord& d) { return image.subspan(d.offset, d.length); };
    auto failed = [&](const std::string& error) { Problems.push_back(error + "; the table is kept unparsed"); };

    // Tables with their own reader: the first record of each tag, in the
    // document's fixed order. A table that cannot be read is kept raw.
    auto parse = [&](Tag tag, auto& slot, auto&& read) {
        DirRecord* d = find(tag);
        if (!d)
            return;
        using T = typename std::remove_reference_t<decltype(slot)>::element_type;
        auto t = std::make_unique<T>();
        std::vector<std::string> warnings;
        std::string error;
        bool ok = read(*t, span(*d), warnings, error);
        for (auto& w : warnings)
            Problems.push_back(w);
        if (ok) {
            slot = std::move(t);
            d->consumed = true;
        } else {
            failed(error.empty() ? "'" + TagToString(tag) + "': the table could not be read" : error);
        }
    };
    // The two reader shapes differ only in their output: list readers collect warnings, core
    // readers give one error string.
    auto listRead = [](auto& t, ByteSpan data, std::vector<std::string>& w, std::string&) { return t.Read(data, w); };
    auto coreRead = [](auto& t, ByteSpan data, std::vector<std::string>&, std::string& e) { return t.Read(data, e); };
    // head, hhea and maxp must be parsed before glyf, loca and hmtx below, which need their counts
    // and formats.
    parse(kOS2, OS2, listRead);
    parse(MakeTag("cmap"), Cmap, listRead);
    parse(MakeTag("gasp"), Gasp, listRead);
    parse(kHead, Head, coreRead);
    parse(kHhea, Hhea, coreRead);
    parse(MakeTag("kern"), Kern, listRead);
    parse(kMaxp, Maxp, coreRead);
    parse(MakeTag("name"), Name, listRead);
    parse(MakeTag("post"), Post, listRead);
    DirRecord* glyfRec = find(kGlyf);
    DirRecord* locaRec = find(kLoca);
    if (glyfRec && locaRec) {
        if (Head && Maxp) {
            auto t = std::make_unique<TFTglyf>();
            std::string e;
            ByteSpan loca = span(*locaRec);
            // A directory length too short for the glyph count: the offsets
            // are read on into the bytes up to the next table (or the file's
            // end) when they are there, as FreeType reads them; otherwise
            // the glyphs the offsets cover are the font's.
            const size_t entry = Head->indexToLocFormat == 0 ? 2 : 4;
            const size_t needed = (size_t(Maxp->numGlyphs) + 1) * entry;
            // Example: format 0 with numGlyphs 99 needs (99 + 1) * 2 = 200 bytes. If the directory
            // gives 150 bytes and 200 bytes lie before the next table or the file end, 200 are
            // read. Otherwise 150 / 2 - 1 = 74 glyphs are kept and numGlyphs becomes 74.
            if ((Head->indexToLocFormat == 0 || Head->indexToLocFormat == 1) && loca.size() < needed) {
                // `room` is the distance from loca's start to the nearest table that starts after
                // it, or to the file end.
                uint64_t room = image.size() - locaRec->offset;
                for (const DirRecord& d : records)
                    if (d.offset > locaRec->offset)
                        room = std::min<uint64_t>(room, d.offset - locaRec->offset);
                const std::string claimed = "loca: the directory gives " + std::to_string(loca.size()) +
                                            " bytes, too short for " + std::to_string(Maxp->numGlyphs + 1) + " offsets";
                if (room >= needed) {
                    loca = image.subspan(locaRec->offset, needed);
                    Problems.push_back(claimed +
                                       "; they were read from the bytes that follow, as other programs "
                                       "read them, and are written in full on saving");
                } else if (loca.size() >= 2 * entry) {
                    const uint16_t kept = uint16_t(loca.size() / entry - 1);
                    Problems.push_back(claimed + "; the font keeps the " + std::to_string(kept) +
                                       " glyphs they cover (maxp said " + std::to_string(Maxp->numGlyphs) + ")");
                    Maxp->numGlyphs = kept;
                }
            }
            // The repaired loca is used only for reading. A lowered numGlyphs also limits what
            // hmtx reads below.
            if (t->Read(span(*glyfRec), loca, Head->indexToLocFormat, Maxp->numGlyphs, e, owner)) {
                Glyf = std::move(t);
                glyfRec->consumed = locaRec->consumed = true;
            } else {
                failed(e + " (glyf and loca)");
            }
        } else {
            // Without head or maxp the glyph count and loca format are unknown, so both records
            // stay unconsumed and become raw tables.
            Problems.push_back("glyf and loca are kept unparsed: head or maxp could not be read");
        }
    }
    if (DirRecord* d = find(kHmtx)) {
        if (Hhea && Maxp) {
            auto t = std::make_unique<TFThmtx>();
            std::string e;
            // hmtx is read only after the loca repair, so it uses the possibly lowered glyph
            // count.
            if (t->Read(span(*d), Hhea->numberOfHMetrics, Maxp->numGlyphs, e)) {
                Hmtx = std::move(t);
                d->consumed = true;
            } else
                failed(e);
        } else {
            Problems.push_back("hmtx is kept unparsed: hhea or maxp could not be read");
        }
    }

    // Many real fonts store glyph boxes that disagree with their points.
    // Placement by other programs follows xMin - leftSideBearing, so when the
    // box is corrected here the bearing moves with it and every glyph stays
    // where it was.
    if (Glyf) {
        size_t corrected = 0;
        std::vector<TGlyphBox> boxes;
        std::vector<uint8_t> ok;
        Glyf->ComputeAllBoxes(boxes, ok);
        for (int g = 1; g <= Glyf->Count(); ++g) {
            // Glyphs are numbered from 1 while the box and ok vectors are indexed from 0. A glyph
            // whose box could not be computed is skipped.
            if (!ok[size_t(g - 1)])
                continue;
            const TGlyphBox& computed = boxes[size_t(g - 1)];
            // A simple glyph with no points has no box to compare.
            if (Glyf->Kind(g) == GlyphSimple && Glyf->Counts(g).points == 0)
                continue;
            const TGlyphBox stored = Glyf->GlyphBox(g);  // whole numbers as read
            if (stored == computed)
                continue;
            if (Hmtx && size_t(g) <= Hmtx->Count()) {
                THmtxEntry e = Hmtx->Get(g);
                // The bearing moves by the change in xMin. For example, a stored xMin of 10, a
                // computed xMin of 12 and a bearing of 5 give a bearing of 7.
                int64_t lsb = int64_t(e.leftSideBearing) + (computed.xMin - stored.xMin);
                // If the moved bearing does not fit in 16 bits, that glyph's stored box is left as
                // it is.
                if (lsb < -32768 || lsb > 32767)
                    continue;
                Hmtx->Set(g, e.advanceWidth, int16_t(lsb));
            }
            Glyf->SetGlyphBox(g, computed);
            ++corrected;
        }
        if (corrected)
            Problems.push_back(std::to_string(corrected) +
                               " glyph boxes disagreed with their points and were corrected");
    }

    // Ids beyond the glyph count name no glyph. Every command and its undo
    // leave them as they are; the user is told once.
    if (Maxp) {
        // Glyph ids start at 0, so any id equal to or above numGlyphs names no glyph. Each scan
        // stops at its first hit, since only the names of the tables are reported.
        const uint32_t n = Maxp->numGlyphs;
        std::string where;
        auto add = [&](const char* tag) { where += (where.empty() ? "" : ", ") + std::string(tag); };
        bool cmap = false, kern = false, glyf = false;
        for (size_t s = 1; Cmap && s <= Cmap->SubtableCount() && !cmap; ++s)
            for (const auto& m : Cmap->Subtable(s)->mappings)
                if (m.glyphId >= n) {
                    cmap = true;
                    break;
                }
        for (size_t s = 0; Kern && s < Kern->SubtableCount() && !kern; ++s)
            for (const auto& p : Kern->GetSubtable(s)->Pairs())
                if (p.left >= n || p.right >= n) {
                    kern = true;
                    break;
                }
        for (int g = 1; Glyf && g <= Glyf->Count() && !glyf; ++g)
            if (const TGlyphCompositeData* c = Glyf->Composite(g))
                for (const auto& k : c->components)
                    if (k.glyphIndex >= n) {
                        glyf = true;
                        break;
                    }
        if (cmap)
            add("cmap");
        if (kern)
            add("kern");
        if (glyf)
            add("glyf components");
        if (!where.empty())
            Problems.push_back(where + ": glyph ids beyond the font's " + std::to_string(n) +
                               " glyphs refer to no glyph and are kept as they are");
    }

    // Unconsumed records include tables with no parser and tables whose parser failed; both are
    // kept byte for byte.
    for (const auto& d : records) {
        if (d.consumed)
            continue;
        TFTunknown t;
        t.tag = d.tag;
        auto s = span(d);
        t.data.assign(s.begin(), s.end());
        RawTables.push_back(std::move(t));
    }
    CheckVariationTables(*this, Problems);

    // A font without OS/2 still loads. The message is a warning, and the function still returns
    // true.
    if (!OS2) {
        Message(TMessageKind::Warning,
                "Ovalin does not support this old TrueType font format.\n\rBut you are allowed to perform certain "
                "operations.");
    }
    return true;
}

// Recomputes derived fields of head, maxp, hhea and OS/2 from the current glyphs. It throws
// TFontWriteError when a value cannot be stored in its field; BuildSaveImage catches it.
void TFTfont::RecalculateMetrics() {
    if (!Glyf)
        return;
    Glyf->RecomputeGlyphBounds();
    const int n = Glyf->Count();
    const auto stats = Glyf->AllCompositeStats();

    if (Head) {
        // The start values lie outside the 16-bit range, so they are replaced as soon as any glyph
        // contributes. If no glyph contributes, all four become 0.
        double x0 = 123456, y0 = 123456, x1 = -123456, y1 = -123456;
        bool any = false;
        for (int g = 1; g <= n; ++g) {
            const int16_t kind = Glyf->Kind(g);
            if (kind == GlyphSimple && Glyf->Counts(g).points == 0)
                continue;
            if (kind == GlyphEmpty)
                continue;
            TGlyphBox b = Glyf->GlyphBox(g);
            x0 = std::min<double>(x0, b.xMin);
            y0 = std::min<double>(y0, b.yMin);
            x1 = std::max<double>(x1, b.xMax);
            y1 = std::max<double>(y1, b.yMax);
            any = true;
        }
        if (!any)
            x0 = y0 = x1 = y1 = 0;
        // The range is checked before the casts below, so a box that does not fit fails the save
        // instead of wrapping.
        for (double v : {x0, y0, x1, y1})
            if (v < -32768 || v > 32767)
                throw TFontWriteError("head: font bounding box outside 16 bits");
        Head->xMin = int16_t(x0);
        Head->yMin = int16_t(y0);
        Head->xMax = int16_t(x1);
        Head->yMax = int16_t(y1);
    }

    if (Maxp) {
        uint32_t maxPoints = 0, maxContours = 0, cPoints = 0, cContours = 0, elements = 0, depth = 0;
        size_t longestInstructions = 0;
        for (int g = 1; g <= n; ++g) {
            if (Glyf->Kind(g) == GlyphSimple) {
                const TOutlineCounts s = Glyf->Counts(g);
                maxPoints = std::max<uint32_t>(maxPoints, uint32_t(s.points));
                maxContours = std::max<uint32_t>(maxContours, uint32_t(s.contours));
                longestInstructions = std::max<size_t>(longestInstructions, s.instructionLength);
            } else if (const auto* c = Glyf->Composite(g)) {
                const auto& st = stats[size_t(g - 1)];
                cPoints = std::max(cPoints, st.points);
                cContours = std::max(cContours, st.contours);
                elements = std::max(elements, st.elements);
                depth = std::max(depth, st.depth);
                longestInstructions = std::max(longestInstructions, c->instructions.size());
            }
        }
        // Counts above 65535 are stored as 65535 rather than wrapped.
        auto u16 = [](uint64_t v) { return uint16_t(std::min<uint64_t>(v, 65535)); };
        Maxp->maxPoints = u16(maxPoints);
        Maxp->maxContours = u16(maxContours);
        Maxp->maxCompositePoints = u16(cPoints);
        Maxp->maxCompositeContours = u16(cContours);
        Maxp->maxComponentElements = u16(elements);
        Maxp->maxComponentDepth = u16(depth);
        // Readers refuse glyphs whose instructions exceed this.
        Maxp->maxSizeOfInstructions = std::max(Maxp->maxSizeOfInstructions, u16(longestInstructions));
    }

    if (Hhea && Hmtx) {
        int64_t awMax = 0, minL = 32000, minR = 32000, extent = -32000;
        // advanceWidthMax covers every hmtx entry, while the bearing and extent values below cover
        // only glyphs with contours.
        for (const auto& e : Hmtx->entries)
            awMax = std::max<int64_t>(awMax, e.advanceWidth);
        for (int g = 1; g <= n && size_t(g) <= Hmtx->Count(); ++g) {
            bool hasContours = false;
            if (Glyf->Kind(g) == GlyphSimple)
                hasContours = Glyf->Counts(g).contours > 0;
            else if (Glyf->Composite(g))
                hasContours = stats[size_t(g - 1)].contours > 0;
            if (!hasContours)
                continue;
            THmtxEntry e = Hmtx->Get(g);
            TGlyphBox b = Glyf->GlyphBox(g);
            int64_t w = int64_t(b.xMax) - b.xMin;
            minL = std::min<int64_t>(minL, e.leftSideBearing);
            // The right side bearing is the advance minus the left bearing minus the box width.
            // For example, advance 600, bearing 50 and width 500 give 50.
            minR = std::min<int64_t>(minR, int64_t(e.advanceWidth) - e.leftSideBearing - w);
            extent = std::max<int64_t>(extent, int64_t(e.leftSideBearing) + w);
        }
        for (int64_t v : {minL, minR, extent})
            if (v < -32768 || v > 32767)
                throw TFontWriteError("hhea: recomputed side bearing or extent outside 16 bits");
        Hhea->advanceWidthMax = uint16_t(awMax);
        Hhea->minLeftSideBearing = int16_t(minL);
        Hhea->minRightSideBearing = int16_t(minR);
        Hhea->xMaxExtent = int16_t(extent);
    }

    if (OS2 && Cmap) {
        auto [first, last] = Cmap->CharacterIndexRange();
        OS2->SetCharIndexRange(first, last);
    }
}

// Builds the complete sfnt image: a 12-byte header, a directory sorted by tag, 4-byte-aligned
// table data in a fixed order, and head's checkSumAdjustment. Counts that disagree with maxp,
// empty tables and sizes beyond the format's limits throw TFontWriteError.
Bytes TFTfont::BuildFileImage() {
    // glyf is by far the largest table: it is encoded straight into the
    // image, so a large font is never held twice while saving.
    struct Out {
        Tag tag;
        Bytes data;
    };
    std::vector<Out> tables;
    Bytes locaData, hmtxData;
    if (Glyf) {
        if (Maxp && Glyf->Count() != Maxp->numGlyphs)
            throw TFontWriteError("glyf: glyph count differs from maxp's numGlyphs");
        if (Head)
            Head->indexToLocFormat = 1;
    }
    if (Hmtx) {
        if (Maxp && Hmtx->Count() != Maxp->numGlyphs)
            throw TFontWriteError("hmtx: entry count differs from maxp's numGlyphs");
        if (Hmtx->Count() == 0)
            throw TFontWriteError("hmtx: no glyph to write");
        uint16_t numberOfHMetrics = 0;
        // Write chooses numberOfHMetrics, and hhea must carry the same value, so hhea is encoded
        // only after this.
        hmtxData = Hmtx->Write(numberOfHMetrics);
        if (Hhea)
            Hhea->numberOfHMetrics = numberOfHMetrics;
    }
    // The data follow the program's fixed order; the directory is sorted.
    // glyf and loca stand in the list with no data until they are written.
    if (OS2)
        tables.push_back({kOS2, OS2->Write()});
    if (Cmap)
        tables.push_back({MakeTag("cmap"), Cmap->Write()});
    if (Gasp && !Gasp->IsEmpty())
        tables.push_back({MakeTag("gasp"), Gasp->Write()});
    if (Glyf)
        tables.push_back({kGlyf, {}});
    if (Head) {
        Bytes h = Head->Write();
        // The adjustment field is zero while checksums are taken, which is the state the sfnt
        // whole-file rule expects.
        std::fill(h.begin() + 8, h.begin() + 12, 0);  // checkSumAdjustment, set below
        tables.push_back({kHead, std::move(h)});
    }
    if (Hhea)
        tables.push_back({kHhea, Hhea->Write()});
    if (Hmtx)
        tables.push_back({kHmtx, std::move(hmtxData)});
    if (Glyf)
        tables.push_back({kLoca, {}});
    if (Kern && !Kern->IsEmpty())
        tables.push_back({MakeTag("kern"), Kern->Write()});
    if (Maxp)
        tables.push_back({kMaxp, Maxp->Write()});
    if (Name)
        tables.push_back({MakeTag("name"), Name->Write()});
    if (Post)
        tables.push_back({MakeTag("post"), Post->Write(Maxp ? Maxp->numGlyphs : uint16_t(Post->EntryCount()))});
    // A tag held as a parsed table is never written twice.
    std::vector<Tag> written;
    for (const auto& t : tables)
        written.push_back(t.tag);
    for (const auto& raw : RawTables)
        if (std::find(written.begin(), written.end(), raw.tag) == written.end())
            tables.push_back({raw.tag, raw.data});
    // Parsed tables that precede glyf in the fixed order come first.
    auto rank = [](Tag t) {
        // Tags outside this list rank 100. The stable sort keeps them after the parsed tables, in
        // the order they were added.
        static const Tag order[] = {kOS2,  MakeTag("cmap"), MakeTag("gasp"), kGlyf, kHead,           kHhea,
                                    kHmtx, kLoca,           MakeTag("kern"), kMaxp, MakeTag("name"), MakeTag("post")};
        for (size_t i = 0; i < std::size(order); ++i)
            if (order[i] == t)
                return int(i);
        return 100;
    };
    std::stable_sort(tables.begin(), tables.end(),
                     [&](const Out& a, const Out& b) { return rank(a.tag) < rank(b.tag); });
    const bool withGlyf = Glyf != nullptr;
    auto isGlyfOrLoca = [&](Tag t) { return withGlyf && (t == kGlyf || t == kLoca); };

    // glyf and loca are exempt only here, because their data are produced during the write below.
    for (const auto& t : tables)
        if (t.data.empty() && !isGlyfOrLoca(t.tag))
            throw TFontWriteError("'" + TagToString(t.tag) + "': the table would be empty");
    if (tables.size() > 0xFFFF)
        throw TFontWriteError("too many tables");

    const uint16_t numTables = uint16_t(tables.size());
    Writer w;
    size_t total = 12 + 16 * size_t(numTables);
    for (const auto& t : tables)
        total += (t.data.size() + 3) & ~size_t(3);
    if (withGlyf)
        total += ((Glyf->EstimatedSize() + 3) & ~size_t(3)) + 4 * (size_t(Glyf->Count()) + 1);
    w.Reserve(total);
    SearchHeader sh = BinarySearchHeader(numTables, 16);
    w.U32(SfntVersion);
    w.U16(numTables);
    w.U16(sh.searchRange);
    w.U16(sh.entrySelector);
    w.U16(sh.rangeShift);
    const size_t directory = w.Size();
    // The directory is reserved as zeros and patched once every offset and length is known.
    w.Zeros(16 * size_t(numTables));
    std::vector<size_t> offsets(tables.size()), lengths(tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        offsets[i] = w.Size();
        if (withGlyf && tables[i].tag == kGlyf) {
            // Glyf writes straight into `w` and fills locaData. glyf must come before loca in the
            // table order, or loca would be written empty.
            Glyf->Write(w, locaData);
            if (w.Size() == offsets[i])
                throw TFontWriteError("'glyf': the table would be empty");
        } else if (withGlyf && tables[i].tag == kLoca) {
            w.Append(locaData);
        } else {
            w.Append(tables[i].data);
        }
        // The recorded length excludes the padding, which PadTo4 then adds with zeros.
        lengths[i] = w.Size() - offsets[i];
        w.PadTo4();
        if (w.Size() > 0xFFFFFFFFull)
            throw TFontWriteError("the font would be larger than 4 GB");
    }
    std::vector<size_t> order(tables.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return tables[a].tag < tables[b].tag; });
    size_t headOffset = 0;
    bool haveHead = false;
    size_t at = directory;
    // Tables start on 4-byte boundaries and are padded with zeros, so the
    // whole file's sum is that of the header and directory plus the tables'.
    uint32_t fileSum = 0;
    for (size_t k : order) {
        const Tag tag = tables[k].tag;
        // The checksum covers only the unpadded length. CheckSum pads with zeros itself, so the
        // result equals the sum over the padded bytes.
        const uint32_t sum = CheckSum(ByteSpan(w.Data()).subspan(offsets[k], lengths[k]));
        fileSum += sum;
        w.PatchU32(at, tag);
        w.PatchU32(at + 4, sum);
        w.PatchU32(at + 8, uint32_t(offsets[k]));
        w.PatchU32(at + 12, uint32_t(lengths[k]));
        at += 16;
        // Only a parsed head gets the whole-file adjustment; a head kept raw
        // (it could not be read) is written exactly as it was.
        if (tag == kHead && Head) {
            headOffset = offsets[k];
            haveHead = true;
        }
    }
    // The header and directory are summed after every directory entry has been patched, so the sum
    // includes the final checksums.
    fileSum += CheckSum(ByteSpan(w.Data()).first(directory + 16 * size_t(numTables)));
    Bytes image = w.Take();
    if (haveHead) {
        // The sfnt rule is that the whole file sums to 0xB1B0AFBA. Writing the difference into
        // head makes that true, and the directory's head checksum stays valid because it was taken
        // with the field at zero.
        uint32_t adjustment = 0xB1B0AFBAu - fileSum;
        for (int i = 0; i < 4; ++i)
            image[headOffset + 8 + size_t(i)] = uint8_t(adjustment >> (24 - 8 * i));
        Head->checkSumAdjustment = adjustment;
    }
    return image;
}

namespace {

// "font.ttf" gives ".", "/font.ttf" gives "/", and "a/b.ttf" gives "a".
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// fsync makes sure the data are on disk before the caller renames the file over the old one.
bool WriteAll(int fd, const Bytes& image, std::string& error) {
    size_t done = 0;
    while (done < image.size()) {
        ssize_t k = ::write(fd, image.data() + done, image.size() - done);
        if (k < 0) {
            if (errno == EINTR)
                continue;
            error = ErrnoText(errno);
            return false;
        }
        done += size_t(k);
    }
    if (::fsync(fd) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    return true;
}

// An existing file's permission bits are carried over. For a new file, 0666 minus the umask is
// used, and the umask is read by briefly setting it to 0 and then restoring it.
mode_t ModeFor(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A name beside `path` that mkstemp would have made of ".NAME.XXXXXX".
bool IsOwnTemporaryName(const std::string& entry, const std::string& base) {
    // For the base "f.ttf", only names of the form ".f.ttf." followed by exactly six letters or
    // digits match.
    const std::string prefix = "." + base + ".";
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t k = prefix.size(); k < entry.size(); ++k)
        if (!std::isalnum(static_cast<unsigned char>(entry[k])))
            return false;
    return true;
}

// Partial files an earlier save left when it was killed (before saves went
// through unnamed files, or where the file system has none): regular files
// of ours named ".NAME.XXXXXX", untouched for a minute (a save running now
// in another instance is younger).
void RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path), base = BaseName(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (!IsOwnTemporaryName(entry, base))
            continue;
        const std::string full = folder + "/" + entry;
        struct stat st {};
        // lstat does not follow symbolic links, so only regular files owned by this user and last
        // modified more than 60 seconds ago are removed.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            now - st.st_mtime > 60)
            ::unlink(full.c_str());
    }
    ::closedir(dir);
}

// The template ".NAME.XXXXXX" with its six Xs replaced as mkstemp replaces
// them, without making the file.
std::string FreshTemporaryName(const std::string& tmpl) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The state is per thread and seeded from the process id and the time, so two instances rarely
    // draw the same sequence. The caller still retries on EEXIST.
    static thread_local uint64_t state = uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(::time(nullptr));
    std::string name = tmpl;
    // Expects `tmpl` to end in six characters; only those are replaced.
    for (size_t k = name.size() - 6; k < name.size(); ++k) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        name[k] = kLetters[(state >> 33) % 62];
    }
    return name;
}

// Gives the unnamed file `fd` the name `to`.
bool LinkUnnamed(int fd, const std::string& to) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // linkat fails with EEXIST when `to` already exists, which is how the caller's retry loop
    // detects a name that is taken. The second attempt uses the file descriptor directly.
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return ::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0;
}

}  // namespace

// Writes the whole image, then puts it in the place of the old file in one
// step: a failure at any point leaves the old file as it was. Where the file
// system has unnamed files (O_TMPFILE) the image has no name until it is
// whole, so a save killed midway leaves nothing behind; a name is needed
// only for the moment of the rename over an existing file.
bool WriteFileAtomically(const std::string& path, const Bytes& image, std::string& error) {
    RemoveStaleTemporaries(path);
    const mode_t mode = ModeFor(path);
    const std::string tmpl = FolderOf(path) + "/." + BaseName(path) + ".XXXXXX";
    int fd = -1;
#ifdef O_TMPFILE
    // The mode given to open is reduced by the umask, so fchmod below sets it exactly.
    fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::fchmod(fd, mode);
        // A failed write returns at once; the unnamed file vanishes when it is closed.
        if (!WriteAll(fd, image, error)) {
            ::close(fd);
            return false;
        }
        struct stat st {};
        const bool exists = ::lstat(path.c_str(), &st) == 0;
        bool linked = false;
        if (!exists) {
            // With no file at `path`, the link itself puts the new file in place and no rename is
            // needed.
            linked = LinkUnnamed(fd, path);
        } else {
            // A fresh name of the usual pattern, for the rename's moment:
            // the whole file gets it only between the link and the rename.
            for (int attempt = 0; attempt < 16 && !linked; ++attempt) {
                const std::string name = FreshTemporaryName(tmpl);
                if (LinkUnnamed(fd, name)) {
                    linked = true;
                    // rename replaces the old file in one step. If it fails, the temporary name is
                    // removed, and the old file and its contents remain.
                    if (::rename(name.c_str(), path.c_str()) != 0) {
                        error = ErrnoText(errno);
                        ::unlink(name.c_str());
                        ::close(fd);
                        return false;
                    }
                } else if (errno != EEXIST) {
                    // Any error other than a taken name ends the loop, and the code falls back to
                    // the named way below.
                    break;
                }
            }
        }
        // A close error counts only once the file is linked; an unlinked descriptor is simply
        // dropped.
        if (::close(fd) != 0 && linked) {
            error = ErrnoText(errno);
            return false;
        }
        if (linked)
            return true;
        // The file system takes unnamed files but not their linking: the
        // named way below.
    }
#endif
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // mkstemp creates the file under the template name with owner-only permissions; fchmod then
    // gives it the final mode.
    fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = ErrnoText(errno);
        return false;
    }
    ::fchmod(fd, mode);
    if (!WriteAll(fd, image, error)) {
        ::close(fd);
        ::unlink(name.data());
        return false;
    }
    // close can report a delayed write error, so it is checked before the rename exposes the file.
    if (::close(fd) != 0) {
        error = ErrnoText(errno);
        ::unlink(name.data());
        return false;
    }
    if (::rename(name.data(), path.c_str()) != 0) {
        error = ErrnoText(errno);
        ::unlink(name.data());
        return false;
    }
    return true;
}

bool TFTfont::BuildSaveImage(Bytes& image, std::string& error) {
    try {
        // Metrics must be recomputed first: BuildFileImage encodes head, maxp and hhea as they
        // stand.
        RecalculateMetrics();
        image = BuildFileImage();
        return true;
    } catch (const TFontWriteError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
    }
    return false;
}

bool TFTfont::SaveToFile(const std::string& path) {
    std::string error;
    Bytes image;
    if (BuildSaveImage(image, error) && WriteFileAtomically(path, image, error)) {
        FileSize = int64_t(image.size());
        // The new stamps are compared with those of the last read or save, tag by tag. An equal
        // stamp means the table bytes came out unchanged, apart from head's adjustment field.
        std::vector<TTableStamp> now = StampTables(image);
        LastSave = {};
        for (const TTableStamp& t : now) {
            auto old = std::find_if(StoredTables.begin(), StoredTables.end(),
                                    [&](const TTableStamp& s) { return s.tag == t.tag; });
            (old != StoredTables.end() && *old == t ? LastSave.Kept : LastSave.Rewritten).push_back(TagToString(t.tag));
        }
        for (const TTableStamp& s : StoredTables)
            if (std::none_of(now.begin(), now.end(), [&](const TTableStamp& t) { return t.tag == s.tag; }))
                LastSave.Dropped.push_back(TagToString(s.tag));
        // The next save is compared with this image. On failure StoredTables and LastSave keep
        // their previous values.
        StoredTables = std::move(now);
        return true;
    }
    Message(TMessageKind::Information, "Could not save file: " + path + "\n\r" + error);
    return false;
}

}  // namespace ovl
