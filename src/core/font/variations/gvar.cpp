/*
 * Decodes and encodes glyph variation data. For each glyph this is a list of tuples, each holding
 * a peak over the axes (with an optional start and end) and x and y deltas for some or all of the
 * glyph's points. TGvarTable::Parse checks the header, the offset array and the shared tuples and
 * keeps the table bytes. GlyphData then slices one glyph's data, which DecodeGlyphVariations
 * unpacks from the packed point and delta runs. Encode does the reverse for one glyph, and Splice
 * returns a new table with one glyph's data replaced. Validate runs the decoder in a check-only
 * mode that keeps nothing.
 */
#include "font/variations/gvar.h"

#include <algorithm>

namespace ovl {

namespace {

// These are flag bits. In the glyph header's count word: shared point numbers, and the tuple count
// in the low 12 bits. In each tuple's index word: embedded peak, intermediate region, private
// points, and a shared-tuple index in the low 12 bits.
constexpr uint16_t kSharedPointNumbers = 0x8000;
constexpr uint16_t kCountMask = 0x0FFF;
constexpr uint16_t kEmbeddedPeak = 0x8000;
constexpr uint16_t kIntermediate = 0x4000;
constexpr uint16_t kPrivatePoints = 0x2000;
constexpr uint16_t kIndexMask = 0x0FFF;
// The context that makes a filtered decode check the tuples it skips.
const char kCheckOnlyTag = 0;
// Only the address matters. When this is passed as context, a tuple the filter rejects is still
// parsed, so Validate checks every tuple without storing any.
const void* const kCheckOnly = &kCheckOnlyTag;

// Packed point numbers; `all` for the count 0 that means every point.
bool ReadPoints(Reader& r, uint32_t points, bool& all, std::vector<uint32_t>& out, std::string& why) {
    out.clear();
    uint32_t count = r.U8();
    // A set high bit makes the count two bytes, with the low 7 bits as the high byte. Example:
    // bytes 0x81 0x2C give count 0x12C, which is 300.
    if (count & 0x80)
        count = ((count & 0x7F) << 8) | r.U8();
    if (!r.Ok()) {
        why = "point numbers run past the data";
        return false;
    }
    // A count of 0 stands for every point, and out stays empty.
    all = count == 0;
    if (all)
        return true;
    out.reserve(count);
    uint32_t p = 0;
    // Each control byte starts a run of up to 128 values. Bit 7 chooses 16-bit over 8-bit values,
    // and the low 7 bits hold the length minus 1. Values are differences added to a running point
    // number. Example: control 0x02 with bytes 3, 1, 4 yields points 3, 4 and 8.
    while (out.size() < count) {
        const uint8_t control = r.U8();
        const bool words = control & 0x80;
        const uint32_t run = (control & 0x7F) + 1u;
        // A run stops at count even if its control byte claims more values.
        for (uint32_t k = 0; k < run && out.size() < count; ++k) {
            p += words ? r.U16() : r.U8();
            if (!r.Ok()) {
                why = "point numbers run past the data";
                return false;
            }
            // Every point stays below the glyph's point count, so the decoder can index touched,
            // dx and dy by p without further checks.
            if (p >= points) {
                why = "a point number lies beyond the glyph's " + std::to_string(points) + " points";
                return false;
            }
            out.push_back(p);
        }
    }
    return true;
}

bool ReadDeltas(Reader& r, size_t count, std::vector<int32_t>& out, std::string& why) {
    out.clear();
    out.reserve(count);
    while (out.size() < count) {
        // The top two bits pick the kind: 0x80 is a run of zeros with no bytes, 0x40 is 16-bit
        // values, 0xC0 is 32-bit values and 0x00 is 8-bit values. The low 6 bits hold the run
        // length minus 1. Example: 0x42 followed by six bytes gives three 16-bit deltas.
        const uint8_t control = r.U8();
        const uint32_t run = (control & 0x3F) + 1u;
        const uint8_t kind = control & 0xC0;
        for (uint32_t k = 0; k < run && out.size() < count; ++k) {
            int32_t v = 0;
            if (kind == 0x80)
                v = 0;
            else if (kind == 0x40)
                v = r.S16();
            else if (kind == 0xC0)
                v = r.S32();
            else
                v = r.S8();
            out.push_back(v);
        }
        // The reader is checked once per run rather than once per value. A run that reads past the
        // end still fails here, before any caller uses the values.
        if (!r.Ok()) {
            why = "deltas run past the data";
            return false;
        }
    }
    return true;
}

// ReadDeltas without keeping them.
bool SkimDeltas(Reader& r, size_t count, std::string& why) {
    size_t n = 0;
    while (n < count) {
        const uint8_t control = r.U8();
        const size_t run = (control & 0x3F) + 1u;
        const uint8_t kind = control & 0xC0;
        // The run is trimmed to the deltas still needed, as in ReadDeltas, then skipped by its
        // byte size: 0, 2, 4 or 1 byte per value by kind.
        const size_t take = std::min(run, count - n);
        r.Skip(kind == 0x80 ? 0 : kind == 0x40 ? 2 * take : kind == 0xC0 ? 4 * take : take);
        n += take;
        if (!r.Ok()) {
            why = "deltas run past the data";
            return false;
        }
    }
    return true;
}

// Writes the form ReadPoints reads: a count of 0 for all points, otherwise the count followed by
// runs of differences from the previous point. list must be ascending, because a smaller next
// point gives a wrapped unsigned difference.
void WritePoints(Writer& w, const std::vector<uint32_t>& list, bool all) {
    if (all) {
        w.U8(0);
        return;
    }
    const size_t n = list.size();
    // Counts below 128 take one byte. Larger ones take two bytes with the top bit set, so 300 is
    // written as 0x812C.
    if (n < 0x80)
        w.U8(uint8_t(n));
    else
        w.U16(uint16_t(0x8000 | n));
    size_t i = 0;
    uint32_t prev = 0;
    while (i < n) {
        // A run of byte-sized or of word-sized differences, at most 128.
        const bool words = list[i] - prev > 0xFF;
        size_t j = i;
        uint32_t last = prev;
        // The run grows while each step keeps the same size class, up to 128 values, which the
        // 7-bit length holds as 127. Example: points 2, 5, 400 give a byte run of differences 2
        // and 3, then a word run holding 395.
        while (j < n && j - i < 128 && ((list[j] - last > 0xFF) == words))
            last = list[j++];
        w.U8(uint8_t((words ? 0x80 : 0) | (j - i - 1)));
        for (size_t k = i; k < j; ++k) {
            const uint32_t d = list[k] - prev;
            if (words)
                w.U16(uint16_t(d));
            else
                w.U8(uint8_t(d));
            prev = list[k];
        }
        i = j;
    }
}

void WriteDeltas(Writer& w, const std::vector<int32_t>& d) {
    size_t i = 0;
    const size_t n = d.size();
    // Kinds: 0 is zero, 1 fits a signed byte, 2 fits a signed 16-bit word, 3 needs 32 bits.
    auto kindOf = [](int32_t v) {
        return v == 0 ? 0 : (v >= -128 && v <= 127) ? 1 : (v >= -32768 && v <= 32767) ? 2 : 3;
    };
    while (i < n) {
        const int kind = kindOf(d[i]);
        size_t j = i;
        // Runs are capped at 64 values, the most the 6-bit length field can hold.
        while (j < n && j - i < 64) {
            const int k = kindOf(d[j]);
            if (k == kind) {
                ++j;
                continue;
            }
            // A single zero inside a byte run costs less than a new run.
            if (kind == 1 && k == 0 && j + 1 < n && kindOf(d[j + 1]) == 1) {
                ++j;
                continue;
            }
            // Bytes inside a word run: a new run only pays after two.
            if (kind == 2 && (k == 1 || k == 0) && j + 1 < n && kindOf(d[j + 1]) == 2) {
                ++j;
                continue;
            }
            break;
        }
        // Example: deltas 5, 0, 7 form one byte run of three, written as control 0x02 then bytes
        // 5, 0, 7. That is four bytes, where three separate runs would take five.
        const size_t run = j - i;
        // Zero runs carry no value bytes, so the loop below writes nothing for kind 0.
        const uint8_t flag = kind == 0 ? 0x80 : kind == 1 ? 0x00 : kind == 2 ? 0x40 : 0xC0;
        w.U8(uint8_t(flag | (run - 1)));
        for (size_t k = i; k < j; ++k) {
            if (kind == 1)
                w.S8(int8_t(d[k]));
            else if (kind == 2)
                w.S16(int16_t(d[k]));
            else if (kind == 3)
                w.S32(d[k]);
        }
        i = j;
    }
}

// Lists reused from one glyph to the next, one set per thread; reached once
// per call (a thread-local lookup inside the loops costs more than the work).
struct TDecodeScratch {
    std::vector<uint32_t> sharedPoints, privatePoints;
    std::vector<int32_t> deltas;
};

// Kept out of line so each call looks up the thread-local once, and the caller holds the reference
// it returns.
[[gnu::noinline]] TDecodeScratch& Scratch() {
    thread_local TDecodeScratch scratch;
    return scratch;
}

}  // namespace

// Unpacks one glyph's data into out.tuples, giving each kept tuple touched, dx and dy arrays with
// one element per point. Reader r walks the tuple headers from byte 4 up to dataOffset. Reader s
// walks the serialised data from dataOffset: the shared point numbers first, then each tuple's
// body in header order. A given keep filter receives context and decides which tuples are kept.
bool DecodeGlyphVariations(ByteSpan data, uint16_t axisCount, const std::vector<int16_t>& shared, uint32_t points,
                           TGlyphVariations& out, std::string& why, TGvarTable::TTupleFilter keep,
                           const void* context) {
    // The vectors of `out` are reused: decoding glyph after glyph into one
    // object allocates nothing once it has grown.
    if (data.empty()) {
        // Empty data means the glyph has no variations.
        out.tuples.clear();
        return true;
    }
    Reader r(data);
    const uint16_t countField = r.U16();
    const uint16_t dataOffset = r.U16();
    if (!r.Ok()) {
        why = "the variation header runs past the data";
        return false;
    }
    const uint16_t count = countField & kCountMask;
    // Equality is allowed, for data whose tuple bodies are all empty.
    if (dataOffset > data.size()) {
        why = "the serialised data start beyond the glyph's data";
        return false;
    }
    Reader s(data);
    s.Seek(dataOffset);
    TDecodeScratch& scratch = Scratch();
    std::vector<uint32_t>& sharedPoints = scratch.sharedPoints;
    std::vector<uint32_t>& privatePoints = scratch.privatePoints;
    std::vector<int32_t>& deltas = scratch.deltas;
    sharedPoints.clear();
    bool sharedAll = false;
    if (countField & kSharedPointNumbers)
        if (!ReadPoints(s, points, sharedAll, sharedPoints, why))
            return false;
    // The flat shared array holds axisCount values per tuple. The max with 1 avoids dividing by
    // zero when there are no axes.
    const size_t sharedCount = shared.size() / std::max<size_t>(axisCount, 1);
    // Without a filter, the list is sized to count exactly. With one, it only grows, so slots from
    // earlier glyphs stay allocated.
    if (!keep || out.tuples.size() < count)
        out.tuples.resize(count);
    size_t kept = 0;
    for (uint16_t t = 0; t < count; ++t) {
        const uint16_t size = r.U16();
        const uint16_t index = r.U16();
        // These are the header bytes still to come: an embedded peak of axisCount words, plus
        // start and end of axisCount words each. Example: 2 axes with both flags give 4 + 8 = 12
        // bytes.
        const size_t headerRest =
            size_t(index & kEmbeddedPeak ? 2 * axisCount : 0) + size_t(index & kIntermediate ? 4 * axisCount : 0);
        if (!r.Ok() || r.Pos() + headerRest > dataOffset) {
            why = "the tuple count runs past the tuple headers";
            return false;
        }
        // The tuple is decoded into slot kept, so a tuple the filter rejects is overwritten by the
        // next one.
        TTupleVariation& v = out.tuples[kept];
        v.start.clear();
        v.end.clear();
        if (index & kEmbeddedPeak) {
            v.peak.resize(axisCount);
            for (auto& p : v.peak)
                p = r.S16();
        } else {
            const size_t k = index & kIndexMask;
            // Zero axes are refused too, because no shared peak can be formed from them.
            if (k >= sharedCount || axisCount == 0) {
                why = "a tuple names shared tuple " + std::to_string(k) + " of " + std::to_string(sharedCount);
                return false;
            }
            // Shared tuple k occupies values k * axisCount through (k + 1) * axisCount - 1.
            // Example: with 3 axes, tuple 2 is values 6 to 8.
            v.peak.assign(shared.begin() + ptrdiff_t(k * axisCount), shared.begin() + ptrdiff_t((k + 1) * axisCount));
        }
        if (index & kIntermediate) {
            v.start.resize(axisCount);
            v.end.resize(axisCount);
            for (auto& p : v.start)
                p = r.S16();
            for (auto& p : v.end)
                p = r.S16();
        }
        if (!r.Ok() || r.Pos() > dataOffset) {
            why = "the tuple count runs past the tuple headers";
            return false;
        }
        const size_t at = s.Pos();
        // size is the byte length of this tuple's body. Bodies follow one another in s, so each
        // must fit in what is left.
        if (size > s.Left()) {
            why = "a tuple's data run past the glyph's data";
            return false;
        }
        ByteSpan body;
        s.Sub(at, size, body);
        s.Skip(size);
        // The filter sees the peak and region before any deltas are read, so outside check-only
        // mode a rejected tuple costs no delta decoding.
        if (keep && !keep(v, context)) {
            // Checking only: the point numbers and the runs of deltas are
            // read, nothing is kept.
            if (context == kCheckOnly) {
                Reader c(body);
                bool all = sharedAll;
                size_t n = sharedPoints.size();
                if (index & kPrivatePoints) {
                    if (!ReadPoints(c, points, all, privatePoints, why))
                        return false;
                    n = privatePoints.size();
                } else if (!(countField & kSharedPointNumbers)) {
                    all = true;
                }
                // All the x deltas come first, then all the y deltas, hence twice the point count.
                if (!SkimDeltas(c, 2 * (all ? points : n), why))
                    return false;
            }
            continue;
        }
        ++kept;
        Reader b(body);
        bool all = sharedAll;
        const std::vector<uint32_t>* list = &sharedPoints;
        if (index & kPrivatePoints) {
            if (!ReadPoints(b, points, all, privatePoints, why))
                return false;
            list = &privatePoints;
        } else if (!(countField & kSharedPointNumbers)) {
            all = true;
        }
        const size_t n = all ? points : list->size();
        if (!ReadDeltas(b, 2 * n, deltas, why))
            return false;
        // touched starts as all 1 when every point is covered; otherwise the loop below sets only
        // the listed points.
        v.touched.assign(points, all ? 1 : 0);
        v.dx.assign(points, 0);
        v.dy.assign(points, 0);
        for (size_t k = 0; k < n; ++k) {
            const uint32_t p = all ? uint32_t(k) : (*list)[k];
            // A point named twice: the later deltas add, as renderers do.
            v.touched[p] = 1;
            v.dx[p] += deltas[k];
            // The y deltas follow the n x deltas, so the k-th point's y delta is at n + k.
            v.dy[p] += deltas[n + k];
        }
    }
    if (keep) {
        // Filtered: the tuples past those kept stay allocated for the next
        // glyph, marked unused by an empty point list.
        for (size_t t = kept; t < out.tuples.size(); ++t)
            out.tuples[t].touched.clear();
    } else {
        // With no filter every tuple was kept, so kept equals count.
        out.tuples.resize(kept);
    }
    return true;
}

// Reads the 20-byte header: the version, a skipped minor word, axis count, shared count and
// offset, glyph count, flags and data offset. Flag bit 0 selects 32-bit glyph offsets. Every
// offset and region is checked against the table here, because Offset and GlyphData later index
// table_ without checks.
bool TGvarTable::Parse(ByteSpan table, uint16_t numGlyphs, std::string& why) {
    table_ = table;
    Reader r(table);
    const uint16_t major = r.U16();
    r.U16();
    axisCount_ = r.U16();
    sharedCount_ = r.U16();
    sharedOffset_ = r.U32();
    glyphCount_ = r.U16();
    const uint16_t flags = r.U16();
    dataOffset_ = r.U32();
    longOffsets_ = flags & 1;
    if (!r.Ok()) {
        why = "the header is cut short";
        return false;
    }
    if (major != 1) {
        why = "version " + std::to_string(major) + " is not known";
        return false;
    }
    if (glyphCount_ != numGlyphs) {
        why = "it holds " + std::to_string(glyphCount_) + " glyphs, the font " + std::to_string(numGlyphs);
        return false;
    }
    // There are glyphCount + 1 offsets, the last marking the end of the last glyph. Example: 100
    // glyphs with short offsets need 202 bytes.
    const uint64_t offsetsSize = uint64_t(glyphCount_ + 1) * (longOffsets_ ? 4 : 2);
    if (offsetsSize > r.Left()) {
        why = "the glyph offsets run past the table";
        return false;
    }
    // Without shared values (no tuples or no axes) their offset points nowhere.
    if (sharedCount_ && axisCount_ &&
        uint64_t(sharedOffset_) + uint64_t(sharedCount_) * axisCount_ * 2 > table.size()) {
        why = "the shared tuples run past the table";
        return false;
    }
    if (dataOffset_ > table.size()) {
        why = "the glyph data start beyond the table";
        return false;
    }
    // The header is 20 bytes, so the glyph data must start at or after the end of the offset
    // array.
    if (dataOffset_ < 20 + offsetsSize) {
        why = "the glyph data start inside the header";
        return false;
    }
    for (uint32_t g = 0; g < glyphCount_; ++g) {
        const uint32_t a = Offset(g), b = Offset(g + 1);
        // Offsets must not decrease, so each glyph's length b - a is never negative.
        if (b < a) {
            why = "the offsets of glyph " + std::to_string(g) + " are out of order";
            return false;
        }
        if (uint64_t(dataOffset_) + b > table.size()) {
            why = "the data of glyph " + std::to_string(g) + " run past the table";
            return false;
        }
    }
    const uint64_t sharedEnd = uint64_t(sharedOffset_) + uint64_t(sharedCount_) * axisCount_ * 2;
    // The shared values must start after the offset array and must not meet the glyph data span,
    // which runs from dataOffset_ for Offset(glyphCount_) bytes.
    if (sharedCount_ && axisCount_ &&
        (sharedOffset_ < 20 + offsetsSize ||
         (sharedEnd > dataOffset_ && sharedOffset_ < uint64_t(dataOffset_) + Offset(glyphCount_)))) {
        why = "the shared tuples overlap the header or the glyph data";
        return false;
    }
    // With no shared tuples or no axes this is empty, and nothing is read after the seek.
    shared_.resize(size_t(sharedCount_) * axisCount_);
    Reader s(table);
    s.Seek(sharedOffset_);
    for (auto& v : shared_)
        v = s.S16();
    return true;
}

// Offsets are relative to dataOffset_, and g may equal glyphCount_ to get the end offset. Short
// offsets are stored halved: a stored 0x0010 gives byte offset 32.
uint32_t TGvarTable::Offset(uint32_t g) const {
    const size_t at = 20 + size_t(g) * (longOffsets_ ? 4 : 2);
    if (longOffsets_)
        return uint32_t(table_[at]) << 24 | uint32_t(table_[at + 1]) << 16 | uint32_t(table_[at + 2]) << 8 |
               table_[at + 3];
    return (uint32_t(table_[at]) << 8 | table_[at + 1]) * 2u;
}

ByteSpan TGvarTable::GlyphData(uint16_t g) const {
    // A glyph past the count yields empty data, which decodes as no variations.
    if (g >= glyphCount_)
        return {};
    const uint32_t a = Offset(g), b = Offset(g + 1u);
    return table_.subspan(dataOffset_ + a, b - a);
}

bool TGvarTable::Decode(uint16_t g, uint32_t points, TGlyphVariations& out, std::string& why) const {
    return DecodeGlyphVariations(GlyphData(g), axisCount_, shared_, points, out, why);
}

bool TGvarTable::Decode(uint16_t g, uint32_t points, TGlyphVariations& out, std::string& why, TTupleFilter keep,
                        const void* context) const {
    return DecodeGlyphVariations(GlyphData(g), axisCount_, shared_, points, out, why, keep, context);
}

// Each glyph is decoded with a filter that keeps nothing and the check-only context, so every
// tuple's points and delta runs are parsed against the glyph's point count without building
// tuples. Glyphs beyond pointCounts are not checked.
bool TGvarTable::Validate(const std::vector<uint32_t>& pointCounts, std::string& why) const {
    TGlyphVariations scratch;
    const auto none = [](const TTupleVariation&, const void*) { return false; };
    for (uint16_t g = 0; g < glyphCount_ && g < pointCounts.size(); ++g) {
        std::string w;
        if (!Decode(g, pointCounts[g], scratch, w, none, kCheckOnly)) {
            why = "glyph " + std::to_string(g) + ": " + w;
            return false;
        }
    }
    return true;
}

Bytes TGvarTable::Encode(const TGlyphVariations& v) const {
    if (v.tuples.empty())
        return {};
    // The point sets: shared when every tuple names the same points.
    auto listOf = [](const TTupleVariation& t, bool& all) {
        std::vector<uint32_t> list;
        all = std::all_of(t.touched.begin(), t.touched.end(), [](uint8_t x) { return x != 0; });
        if (!all)
            for (uint32_t p = 0; p < t.touched.size(); ++p)
                if (t.touched[p])
                    list.push_back(p);
        return list;
    };
    // A lone tuple never uses shared points: allSame starts false, so its points are written as
    // private.
    bool allSame = v.tuples.size() > 1;
    for (size_t k = 1; k < v.tuples.size() && allSame; ++k)
        allSame = v.tuples[k].touched == v.tuples[0].touched;
    Writer headers, body;
    if (allSame) {
        bool all = false;
        const std::vector<uint32_t> list = listOf(v.tuples[0], all);
        WritePoints(body, list, all);
    }
    for (const TTupleVariation& t : v.tuples) {
        const size_t at = body.Size();
        bool all = false;
        const std::vector<uint32_t> list = listOf(t, all);
        if (!allSame)
            WritePoints(body, list, all);
        std::vector<int32_t> d;
        const size_t n = all ? t.touched.size() : list.size();
        d.reserve(2 * n);
        for (size_t k = 0; k < n; ++k)
            d.push_back(t.dx[all ? k : list[k]]);
        WriteDeltas(body, d);
        d.clear();
        for (size_t k = 0; k < n; ++k)
            d.push_back(t.dy[all ? k : list[k]]);
        WriteDeltas(body, d);
        // The body size counts everything appended since at, including any private point numbers.
        headers.U16(uint16_t(body.Size() - at));
        uint16_t index = allSame ? 0 : kPrivatePoints;
        size_t sharedIndex = SIZE_MAX;
        // A peak equal to a shared tuple is stored as that tuple's index instead of as embedded
        // values.
        for (size_t s = 0; axisCount_ && s < sharedCount_; ++s)
            if (std::equal(t.peak.begin(), t.peak.end(), shared_.begin() + ptrdiff_t(s * axisCount_)) &&
                t.peak.size() == axisCount_) {
                sharedIndex = s;
                break;
            }
        index |= sharedIndex == SIZE_MAX ? kEmbeddedPeak : uint16_t(sharedIndex);
        if (t.Intermediate())
            index |= kIntermediate;
        headers.U16(index);
        if (sharedIndex == SIZE_MAX)
            for (int16_t p : t.peak)
                headers.S16(p);
        for (int16_t p : t.start)
            headers.S16(p);
        for (int16_t p : t.end)
            headers.S16(p);
    }
    Writer w;
    // The tuple count shares this word with the shared-points flag in its top bit.
    w.U16(uint16_t((allSame ? kSharedPointNumbers : 0) | v.tuples.size()));
    // The serialised data begin after the 4-byte glyph header and all the tuple headers.
    w.U16(uint16_t(4 + headers.Size()));
    w.Append(headers.Data());
    w.Append(body.Data());
    return w.Take();
}

// Returns a copy of the table with glyph g's data replaced; formatChanged, when given, reports a
// switch to long offsets. Short offsets hold half the byte offset, so the data are padded to an
// even length, and the table turns long once the new end passes 0x1FFFE, twice the largest 16-bit
// value.
Bytes TGvarTable::Splice(uint16_t g, ByteSpan data, bool* formatChanged) const {
    Bytes padded(data.begin(), data.end());
    if (!longOffsets_ && padded.size() % 2)
        padded.push_back(0);
    const uint32_t a = Offset(g), b = Offset(g + 1u);
    const int64_t delta = int64_t(padded.size()) - int64_t(b - a);
    // Example: an old end of 0x1FF00 with a glyph 0x200 bytes longer gives 0x20100, which exceeds
    // 0x1FFFE, so the long layout is built.
    const bool toLong = !longOffsets_ && int64_t(Offset(glyphCount_)) + delta > 0x1FFFE;
    if (formatChanged)
        *formatChanged = toLong;
    if (!toLong) {
        Bytes out;
        out.reserve(size_t(int64_t(table_.size()) + delta));
        const size_t from = dataOffset_ + a, to = dataOffset_ + b;
        out.insert(out.end(), table_.begin(), table_.begin() + ptrdiff_t(from));
        out.insert(out.end(), padded.begin(), padded.end());
        out.insert(out.end(), table_.begin() + ptrdiff_t(to), table_.end());
        // Each later offset, through the end offset at glyphCount_, moves by delta. Short ones are
        // stored halved: v >> 9 and v >> 1 are the high and low bytes of v / 2.
        for (uint32_t k = g + 1u; k <= glyphCount_; ++k) {
            const uint32_t v = uint32_t(int64_t(Offset(k)) + delta);
            const size_t at = 20 + size_t(k) * (longOffsets_ ? 4 : 2);
            if (longOffsets_) {
                out[at] = uint8_t(v >> 24);
                out[at + 1] = uint8_t(v >> 16);
                out[at + 2] = uint8_t(v >> 8);
                out[at + 3] = uint8_t(v);
            } else {
                out[at] = uint8_t(v >> 9);
                out[at + 1] = uint8_t(v >> 1);
            }
        }
        // Shared tuples stored after the glyph's data move with them.
        if (sharedOffset_ >= to && sharedCount_) {
            const uint32_t s = uint32_t(int64_t(sharedOffset_) + delta);
            // Bytes 8 to 11 hold the header's shared-tuple offset.
            out[8] = uint8_t(s >> 24);
            out[9] = uint8_t(s >> 16);
            out[10] = uint8_t(s >> 8);
            out[11] = uint8_t(s);
        }
        return out;
    }
    // Long offsets: header, offsets, shared tuples, then the glyphs' data.
    Writer w;
    // Only the version words are copied; the rest of the header is rewritten with flag 1 and the
    // new offsets.
    w.Append(table_.subspan(0, 4));
    w.U16(axisCount_);
    w.U16(sharedCount_);
    const uint32_t offsetsEnd = 20 + 4u * (glyphCount_ + 1u);
    const uint32_t sharedSize = uint32_t(shared_.size() * 2);
    // The shared tuples are placed right after the offset array, or the field is 0 when there are
    // none.
    w.U32(sharedCount_ ? offsetsEnd : 0);
    w.U16(glyphCount_);
    w.U16(1);
    w.U32(offsetsEnd + sharedSize);
    uint32_t off = 0;
    for (uint32_t k = 0; k <= glyphCount_; ++k) {
        w.U32(off);
        if (k < glyphCount_)
            off += k == g ? uint32_t(data.size()) : uint32_t(GlyphData(uint16_t(k)).size());
    }
    for (int16_t v : shared_)
        w.S16(v);
    for (uint32_t k = 0; k < glyphCount_; ++k)
        w.Append(k == g ? data : GlyphData(uint16_t(k)));
    return w.Take();
}

}  // namespace ovl
