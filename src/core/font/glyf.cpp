/*
 * Holds the glyf table as one entry per glyph and converts between it and the glyf and loca bytes.
 * Read checks every glyph against loca, on several threads for large fonts. Simple glyphs that
 * read cleanly stay compact, as a packed record of offsets and counts into a shared byte store,
 * while composites are decoded into components. EditSimple turns a compact glyph into a decoded
 * outline for good, and Write emits compact glyphs through EncodeCompact and decoded ones through
 * EncodeSimple or EncodeComposite, taking loca from the running offsets. The public calls number
 * glyphs from one (entry glyph - 1), while component glyph indices count from zero.
 */
#include "font/glyf.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "font/datatypes.h"

namespace ovl {

namespace {

// Simple glyph flag bits.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// The prefix of every error message; callers pass the zero-based position in the table, not the
// one-based number the public calls take.
std::string GlyphName(uint16_t glyphId) { return "glyf: glyph " + std::to_string(glyphId); }

// Fails both when RoundToInt64 gives no result and when the rounded value leaves the signed 16-bit
// range, so a value rounding to 40000 throws with the caller's label.
int64_t RoundedCoordinate(double v, uint16_t glyphId, const char* what) {
    auto r = RoundToInt64(v);
    if (!r || *r < -32768 || *r > 32767)
        throw TFontWriteError(GlyphName(glyphId) + ": " + what + " outside 16 bits");
    return *r;
}

}  // namespace

// End points must strictly ascend and the last one must index the final point: endPoints {2, 5}
// need exactly 6 points. With no contours there must be no points.
bool TGlyphSimpleData::IsConsistent() const {
    if (endPoints.empty())
        return points.empty();
    // Starting at -1 lets the first contour end at point 0, a one-point contour.
    int32_t prev = -1;
    for (uint16_t e : endPoints) {
        if (int32_t(e) <= prev)
            return false;
        prev = e;
    }
    return size_t(prev) + 1 == points.size();
}

// Maps a point of the component's glyph into the composite: the scale or two-by-two matrix first,
// then the offset, which only x/y arguments give (point-matched components get none here). With
// ScaledComponentOffset set and UnscaledComponentOffset clear, the offset goes through the same
// matrix, so xscale 2 and dx 10 move a point by 20 rather than 10.
void TGlyphComponent::Place(double x, double y, double& ox, double& oy) const {
    double px, py;
    if (twoByTwo) {
        px = xscale * x + scale10 * y;
        py = scale01 * x + yscale * y;
    } else {
        px = xscale * x;
        py = yscale * y;
    }
    double ddx = argsAreXYValues ? dx : 0, ddy = argsAreXYValues ? dy : 0;
    if ((highFlags & CompFlag::ScaledComponentOffset) && !(highFlags & CompFlag::UnscaledComponentOffset)) {
        double tx = twoByTwo ? xscale * ddx + scale10 * ddy : xscale * ddx;
        double ty = twoByTwo ? scale01 * ddx + yscale * ddy : yscale * ddy;
        ddx = tx;
        ddy = ty;
    }
    ox = px + ddx;
    oy = py + ddy;
}

// Deep copy: the owned outline or composite is duplicated so the two entries never share it, while
// the packed record of a compact glyph is copied as it is.
TGlyphEntry::TGlyphEntry(const TGlyphEntry& o)
    : kind(o.kind),
      selected(o.selected),
      compact(o.compact),
      packed(o.packed),
      simple(o.simple ? std::make_unique<TGlyphSimpleData>(*o.simple) : nullptr),
      composite(o.composite ? std::make_unique<TGlyphCompositeData>(*o.composite) : nullptr) {}

// The copy is built before *this is touched, so a throwing copy leaves the target unchanged.
TGlyphEntry& TGlyphEntry::operator=(const TGlyphEntry& o) {
    if (this != &o) {
        TGlyphEntry copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// ---------------------------------------------------------------- reading

namespace {

// What reading a simple glyph's data finds besides the outline.
struct TSimpleScan {
    int16_t contours = 0;
    uint32_t points = 0;
    uint16_t instructionLength = 0;
    // The box the glyph's header declares, which need not match the points; pointBox holds the
    // actual extremes of the decoded coordinates.
    TGlyphBox headerBox;
    TGlyphBox pointBox;
    // The length of the glyph's data when it is already encoded exactly as
    // the writer encodes it (flags and steps in their shortest form, runs of
    // flags as long as they go); 0 when it is not, or was not checked.
    uint32_t canonicalLength = 0;
};

// The bits that describe a point; the repeat bit is only encoding, and any other bit makes a
// glyph's flags non-canonical.
constexpr uint8_t kStepBits = kOnCurve | kXShort | kYShort | kXSameOrPositive | kYSameOrPositive;

// True when the flag bytes are the run-length encoding the writer makes of
// the expanded flags with only their outline bits kept.
bool FlagsAreCanonical(ByteSpan raw, const std::vector<uint8_t>& flags) {
    // Groups the expanded flags into maximal runs of at most 256, exactly as WritePointData does,
    // and demands each run in the raw bytes: a lone flag as one byte, a longer run as the flag
    // with kRepeat and the count of further points. Three equal flags f must appear as f|kRepeat,
    // 2. The expanded flags still carry the repeat bit that ReadFlags copied into them, hence the
    // masking.
    const size_t n = flags.size();
    size_t at = 0;
    for (size_t i = 0; i < n;) {
        const uint8_t f = flags[i];
        if (f & ~(kStepBits | kRepeat))
            return false;
        const uint8_t bits = f & kStepBits;
        size_t run = 1;
        // The count byte can hold at most 255 further points, so a run stops at 256.
        while (i + run < n && run < 256 && (flags[i + run] & kStepBits) == bits)
            ++run;
        if (run == 1) {
            if (at >= raw.size() || raw[at] != bits)
                return false;
            ++at;
        } else {
            // The test on at + 1 covers both the flag byte and its count byte.
            if (at + 1 >= raw.size() || raw[at] != (bits | kRepeat) || raw[at + 1] != run - 1)
                return false;
            at += 2;
        }
        i += run;
    }
    // Leftover flag bytes also make the encoding non-canonical.
    return at == raw.size();
}

// The flags of n points, repeats expanded.
bool ReadFlags(Reader& r, size_t n, std::vector<uint8_t>& flags, std::string& error) {
    // A repeat byte copies its flag, repeat bit included, to the next count points. A count
    // running past n is an error rather than being cut short, and reading beyond the data is
    // caught through r.Ok() after each flag and its count. With n 0 no byte is read.
    flags.resize(n);
    for (size_t i = 0; i < n;) {
        uint8_t f = r.U8();
        flags[i++] = f;
        if (f & kRepeat) {
            uint8_t count = r.U8();
            // i has already moved past the flag, so n - i is the number of points still without a
            // flag: with n 5 and the first flag read, the count may be at most 4.
            if (count > n - i) {
                error = "flag repeat count beyond the point count";
                return false;
            }
            std::fill_n(flags.begin() + ptrdiff_t(i), count, f);
            i += count;
        }
        if (!r.Ok()) {
            error = "flags beyond the glyph data";
            return false;
        }
    }
    return true;
}

// One coordinate step of a point with flag f: a byte with its sign in the
// flag, nothing (the same value), or a signed 16-bit value.
inline int32_t ReadStep(Reader& r, uint8_t f, uint8_t shortBit, uint8_t sameBit) {
    // A short step is one unsigned byte, positive when sameBit is set; otherwise sameBit means the
    // coordinate repeats (step 0) and its absence means a signed 16-bit step.
    if (f & shortBit) {
        int32_t b = r.U8();
        return (f & sameBit) ? b : -b;
    }
    return (f & sameBit) ? 0 : r.S16();
}

// Reads one simple glyph, checking every field; with `out` the outline is
// decoded into it (its box from the glyph's header), reusing its storage.
// Loading checks every glyph this way without keeping the points.
bool ScanSimple(ByteSpan data, TGlyphSimpleData* out, TSimpleScan& scan, std::string& error,
                bool checkCanonical = false) {
    // The header is 10 bytes: the contour count, then xMin, yMin, xMax, yMax.
    Reader r(data);
    int16_t nc = r.S16();
    int16_t box[4];
    for (int16_t& v : box)
        v = r.S16();
    if (!r.Ok()) {
        error = "glyph header cut short";
        return false;
    }
    // Read hands only -1 to DecodeComposite, so any other negative count ends here as damage.
    if (nc < 0) {
        error = "numberOfContours " + std::to_string(nc);
        return false;
    }
    // The end-point array is bounded against the remaining data before it is resized, so a huge
    // count cannot force a large allocation.
    if (!r.NeedRecords(uint64_t(nc), 2)) {
        error = "end points beyond the glyph data";
        return false;
    }
    if (out)
        out->endPoints.resize(size_t(nc));
    int32_t prev = -1;
    for (int k = 0; k < nc; ++k) {
        uint16_t e = r.U16();
        if (int32_t(e) <= prev) {
            error = "contour end points do not ascend";
            return false;
        }
        prev = e;
        if (out)
            out->endPoints[size_t(k)] = e;
    }
    // With no contours prev stays -1, giving 0 points.
    const size_t numPoints = size_t(prev + 1);
    uint16_t il = r.U16();
    auto ins = r.Take(il);
    if (!r.Ok()) {
        error = "instructions beyond the glyph data";
        return false;
    }

    // Two flag bytes describe at most 256 points: a bound before allocating.
    if (numPoints > 128 * uint64_t(r.Left())) {
        error = "more points than the glyph data can hold";
        return false;
    }
    // One flag buffer per thread, reused for every glyph read.
    thread_local std::vector<uint8_t> flags;
    const size_t flagsAt = r.Pos();
    // Each worker thread of Read has its own thread_local buffer, so scans running side by side
    // never share it.
    if (!ReadFlags(r, numPoints, flags, error))
        return false;
    // The raw flag bytes are the span between flagsAt and where ReadFlags stopped.
    bool canonical = checkCanonical && FlagsAreCanonical(data.subspan(flagsAt, r.Pos() - flagsAt), flags);
    TGlyphPoint* pts = nullptr;
    if (out) {
        out->points.resize(numPoints);
        pts = out->points.data();
    }
    // x values, then y values, with their extremes. The flags give the
    // length of each axis's data, so the bounds are checked once an axis.
    auto axis = [&](uint8_t shortBit, uint8_t sameBit, double TGlyphPoint::*at, int32_t& lo, int32_t& hi) {
        size_t bytes = 0;
        for (size_t i = 0; i < numPoints; ++i)
            bytes += (flags[i] & shortBit) ? 1 : (flags[i] & sameBit) ? 0 : 2;
        ByteSpan raw = r.Take(bytes);
        if (!r.Ok())
            return false;
        const uint8_t* p = raw.data();
        int32_t v = 0;
        lo = hi = 0;
        // The writer writes a step of 0 as no byte and one of up to 255
        // either way as one byte; a step written otherwise marks the glyph.
        bool longForm = false;
        for (size_t i = 0; i < numPoints; ++i) {
            const uint8_t f = flags[i];
            int32_t d;
            if (f & shortBit) {
                d = (f & sameBit) ? int32_t(*p) : -int32_t(*p);
                // A short step of 0 is a byte the writer never writes, since it encodes 0 as no
                // byte.
                longForm |= *p == 0;
                ++p;
            } else if (f & sameBit) {
                d = 0;
            } else {
                d = int16_t(uint16_t(p[0] << 8 | p[1]));
                // A 16-bit step within 255 either way is one the writer would have written as a
                // single byte.
                longForm |= d >= -255 && d <= 255;
                p += 2;
            }
            v += d;
            if (i == 0)
                lo = hi = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (pts)
                pts[i].*at = v;
        }
        // Values the writer refuses take its own path, to its message.
        if (longForm || lo < -32768 || hi > 32767)
            canonical = false;
        return true;
    };
    // x must be read before y: every x value is stored ahead of every y value, and both share the
    // reader.
    if (!axis(kXShort, kXSameOrPositive, &TGlyphPoint::x, scan.pointBox.xMin, scan.pointBox.xMax) ||
        !axis(kYShort, kYSameOrPositive, &TGlyphPoint::y, scan.pointBox.yMin, scan.pointBox.yMax)) {
        error = "coordinates beyond the glyph data";
        return false;
    }
    if (pts)
        for (size_t i = 0; i < numPoints; ++i)
            pts[i].onCurve = (flags[i] & kOnCurve) != 0;
    if (!r.Ok()) {
        error = "coordinates beyond the glyph data";
        return false;
    }
    // The instructions and header box are kept only when decoding; a scan alone just records their
    // sizes.
    if (out) {
        out->instructions.assign(ins.begin(), ins.end());
        out->xMin = box[0];
        out->yMin = box[1];
        out->xMax = box[2];
        out->yMax = box[3];
    }
    scan.contours = nc;
    scan.headerBox = {box[0], box[1], box[2], box[3]};
    scan.points = uint32_t(numPoints);
    scan.instructionLength = il;
    // r.Pos() counts from the start of the glyph's data through the last y byte, so padding after
    // the glyph is excluded and EncodeCompact can copy exactly this prefix.
    scan.canonicalLength = canonical ? uint32_t(r.Pos()) : 0;
    return true;
}

}  // namespace

// Decodes into a temporary so that out stays untouched on failure; the canonical check is not
// asked for.
bool TFTglyf::DecodeSimple(ByteSpan data, TGlyphSimpleData& out, std::string& error) {
    TGlyphSimpleData d;
    TSimpleScan scan;
    if (!ScanSimple(data, &d, scan, error))
        return false;
    out = std::move(d);
    return true;
}

// Components are read until one lacks MoreComponents, so at least one is always read. Offsets are
// signed bytes or words, point numbers unsigned ones, and each component is checked through r.Ok()
// before it is kept. The shared instruction block follows the last component. out is assigned only
// on success.
bool TFTglyf::DecodeComposite(ByteSpan data, TGlyphCompositeData& out, std::string& error) {
    Reader r(data);
    // The contour count is skipped; the caller already found it to be -1.
    r.S16();
    TGlyphCompositeData c;
    c.xMin = r.S16();
    c.yMin = r.S16();
    c.xMax = r.S16();
    c.yMax = r.S16();
    uint16_t flags = 0;
    bool instructions = false;
    do {
        flags = r.U16();
        TGlyphComponent k;
        k.glyphIndex = r.U16();
        k.argsAreXYValues = flags & CompFlag::ArgsAreXYValues;
        if (flags & CompFlag::Arg1And2AreWords) {
            uint16_t a = r.U16(), b = r.U16();
            if (k.argsAreXYValues) {
                k.dx = int16_t(a);
                k.dy = int16_t(b);
            } else {
                k.point1 = a;
                k.point2 = b;
            }
        } else {
            uint8_t a = r.U8(), b = r.U8();
            if (k.argsAreXYValues) {
                k.dx = int8_t(a);
                k.dy = int8_t(b);
            } else {
                k.point1 = a;
                k.point2 = b;
            }
        }
        // Only one scale form is read, in this order of precedence, even if a glyph sets more than
        // one of the bits.
        if (flags & CompFlag::WeHaveAScale) {
            k.xscale = k.yscale = F2Dot14ToDouble(r.S16());
        } else if (flags & CompFlag::WeHaveXAndYScale) {
            k.xscale = F2Dot14ToDouble(r.S16());
            k.yscale = F2Dot14ToDouble(r.S16());
        } else if (flags & CompFlag::WeHaveTwoByTwo) {
            k.xscale = F2Dot14ToDouble(r.S16());
            k.scale01 = F2Dot14ToDouble(r.S16());
            k.scale10 = F2Dot14ToDouble(r.S16());
            k.yscale = F2Dot14ToDouble(r.S16());
            k.twoByTwo = true;
        }
        k.roundXYToGrid = flags & CompFlag::RoundXYToGrid;
        k.reserved0010 = flags & CompFlag::Reserved0010;
        k.useMyMetrics = flags & CompFlag::UseMyMetrics;
        // The bits in KeptHighBits are kept so that EncodeComposite can write them back.
        k.highFlags = flags & CompFlag::KeptHighBits;
        // Some fonts set the instructions bit on a component other than the
        // last; the rasterisers read instructions when any component has it.
        instructions = instructions || (flags & CompFlag::WeHaveInstructions);
        if (!r.Ok()) {
            error = "component beyond the glyph data";
            return false;
        }
        c.components.push_back(k);
    } while (flags & CompFlag::MoreComponents);
    if (instructions) {
        uint16_t il = r.U16();
        auto ins = r.Take(il);
        if (!r.Ok()) {
            error = "composite instructions beyond the glyph data";
            return false;
        }
        c.instructions.assign(ins.begin(), ins.end());
    }
    out = std::move(c);
    return true;
}

// numGlyphs must be at least 1 and indexToLocFormat 0 or 1, and loca must hold numGlyphs + 1
// offsets. Short offsets are stored halved, so an entry of 16 means byte 32. On any failure
// glyphs_ stays empty, having been cleared first, and the error names the first damaged glyph in
// glyph order.
bool TFTglyf::Read(ByteSpan glyf, ByteSpan loca, int16_t indexToLocFormat, uint16_t numGlyphs, std::string& error,
                   const TSharedBytes& owner) {
    glyphs_.clear();
    if (numGlyphs == 0) {
        error = "glyf: maxp gives 0 glyphs";
        return false;
    }
    if (indexToLocFormat != 0 && indexToLocFormat != 1) {
        error = "loca: indexToLocFormat " + std::to_string(indexToLocFormat) + " is neither 0 nor 1";
        return false;
    }
    const size_t entrySize = indexToLocFormat == 0 ? 2 : 4;
    // For 100 glyphs in the short format loca needs at least 202 bytes.
    if ((size_t(numGlyphs) + 1) > loca.size() / entrySize) {
        error = "loca: table too short for " + std::to_string(numGlyphs + 1) + " offsets";
        return false;
    }
    Reader lr(loca);
    auto offset = [&](size_t i) -> uint64_t {
        lr.Seek(i * entrySize);
        return entrySize == 2 ? uint64_t(lr.U16()) * 2 : lr.U32();
    };
    // Compact glyphs address the store with 32-bit offsets.
    const uint8_t* const ownerData = owner.data.get();
    // glyf must lie wholly inside the owner's buffer, with its end reachable by a 32-bit offset,
    // for the glyphs to address the owner directly instead of a copy.
    const bool inOwner = ownerData && !glyf.empty() && glyf.data() >= ownerData &&
                         glyf.data() + glyf.size() <= ownerData + owner.size &&
                         size_t(glyf.data() - ownerData) + glyf.size() <= 0xFFFFFFFFu;
    const uint32_t base = inOwner ? uint32_t(glyf.data() - ownerData) : 0;
    // All offsets are read up front, so the worker threads never use the loca reader, whose Seek
    // moves shared state.
    std::vector<uint64_t> offsets(size_t(numGlyphs) + 1);
    for (size_t i = 0; i <= numGlyphs; ++i)
        offsets[i] = offset(i);
    // Sized before the threads start; each thread writes only the entries of its own range.
    std::vector<TGlyphEntry> glyphs(numGlyphs);
    // Glyphs [from, to): false with the message of the first one that is
    // damaged.
    auto scanRange = [&](size_t from, size_t to, std::string& failure) {
        for (size_t i = from; i < to; ++i) {
            const uint64_t start = offsets[i], end = offsets[i + 1];
            TGlyphEntry& g = glyphs[i];
            // Equal offsets mean a glyph with no data.
            if (end == start) {
                g.kind = GlyphEmpty;
                continue;
            }
            if (end < start || end > glyf.size()) {
                failure = GlyphName(uint16_t(i)) + ": loca range " + std::to_string(start) + ".." +
                          std::to_string(end) + " outside the glyf table";
                return false;
            }
            ByteSpan data = glyf.subspan(size_t(start), size_t(end - start));
            Reader h(data);
            int16_t nc = h.S16();
            std::string why;
            // Fewer than 2 bytes cannot even hold the contour count.
            if (!h.Ok())
                why = "data shorter than its header";
            else if (nc == -1) {
                g.kind = GlyphComposite;
                g.composite = std::make_unique<TGlyphCompositeData>();
                DecodeComposite(data, *g.composite, why);
            } else {
                g.kind = GlyphSimple;
                TSimpleScan scan;
                // A simple glyph is fully checked without keeping its points and becomes compact:
                // its offset in the store (base + start), its length, counts, both boxes and its
                // canonical length.
                if (ScanSimple(data, nullptr, scan, why, true)) {
                    g.compact = true;
                    g.packed = {uint32_t(base + start), uint32_t(end - start), scan.points,   scan.contours,
                                scan.instructionLength, scan.headerBox,        scan.pointBox, scan.canonicalLength};
                }
            }
            if (!why.empty()) {
                failure = GlyphName(uint16_t(i)) + ": " + why;
                return false;
            }
        }
        return true;
    };
    // Large fonts are read in contiguous runs of glyphs side by side; the
    // first damaged glyph in glyph order gives the message, as when read in
    // one run.
    constexpr size_t kGlyphsPerThread = 4096;
    // One thread per 4096 glyphs, at most 8 and at most the reported hardware concurrency (taken
    // as 1 when it reports 0): 10000 glyphs on 16 cores give 3 threads.
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8,
                                             (size_t(numGlyphs) + kGlyphsPerThread - 1) / kGlyphsPerThread});
    std::vector<std::string> failures(threads);
    std::vector<char> ok(threads, 1);
    {
        std::vector<std::jthread> workers;
        // Thread t takes glyphs [n·t/T, n·(t+1)/T) and the calling thread takes the first range;
        // 10000 glyphs over 3 threads split at 3333 and 6666.
        for (size_t t = 1; t < threads; ++t)
            workers.emplace_back(
                [&, t] { ok[t] = scanRange(numGlyphs * t / threads, numGlyphs * (t + 1) / threads, failures[t]); });
        ok[0] = scanRange(0, numGlyphs / threads, failures[0]);
    }
    // Each range stops at its first damaged glyph, and ranges are checked in glyph order, so the
    // message belongs to the earliest damaged glyph overall.
    for (size_t t = 0; t < threads; ++t)
        if (!ok[t]) {
            error = failures[t];
            return false;
        }
    glyphs_ = std::move(glyphs);
    // Without a usable owner, glyf is copied into a new store and base was 0, so the packed
    // offsets are relative to the copy.
    if (inOwner) {
        store_ = owner;
    } else {
        auto copy = std::make_shared_for_overwrite<uint8_t[]>(glyf.size());
        std::copy(glyf.begin(), glyf.end(), copy.get());
        store_ = {std::move(copy), glyf.size()};
    }
    return true;
}

// ---------------------------------------------------------------- writing

namespace {

// The flag bits and data bytes of one coordinate step: 0 needs no byte, up
// to 255 either way one byte, anything else a signed 16-bit value.
inline uint8_t EncodeStep(int64_t d, uint8_t shortBit, uint8_t sameBit, uint8_t*& p, uint16_t glyphId,
                          const char* what) {
    // A step of 0 sets only sameBit (same as before); 7 writes byte 7 with shortBit and sameBit;
    // -7 writes byte 7 with shortBit alone; 300 writes two bytes, high byte first, with neither
    // bit. A step beyond 16 bits throws, so going from -30000 to 30000 (60000) is refused though
    // both coordinates fit.
    if (d == 0)
        return sameBit;
    if (d >= -255 && d <= 255) {
        *p++ = uint8_t(d < 0 ? -d : d);
        return d > 0 ? uint8_t(shortBit | sameBit) : shortBit;
    }
    if (d < -32768 || d > 32767)
        throw TFontWriteError(GlyphName(glyphId) + ": " + what + " out of range: " + std::to_string(d));
    *p++ = uint8_t(uint16_t(d) >> 8);
    *p++ = uint8_t(d);
    return 0;
}

// The range check comes before the narrowing cast, so an out-of-range box throws instead of
// wrapping.
void WriteBoxValue(int64_t v, Writer& w, uint16_t glyphId) {
    if (v < -32768 || v > 32767)
        throw TFontWriteError(GlyphName(glyphId) + ": box outside 16 bits");
    w.S16(int16_t(v));
}

// Scratch reused for every glyph written: the flags read, the flags to
// write, and the x and y data (at most two bytes a point each).
thread_local std::vector<uint8_t> tIn, tFlags, tXs, tYs;

// tFlags gets exactly n entries; tXs and tYs only grow, to the worst case of two bytes a point,
// and are never shrunk.
void PrepareScratch(size_t n) {
    tFlags.resize(n);
    if (tXs.size() < 2 * n) {
        tXs.resize(2 * n);
        tYs.resize(2 * n);
    }
}

// The flags run-length encoded (a run of up to 256 equal flags is the flag
// with the repeat bit and the number of further points), then the x and y
// data.
void WritePointData(size_t n, const uint8_t* xEnd, const uint8_t* yEnd, Writer& w) {
    // The writer grows by n first, the most the flags can take since a run never needs more bytes
    // than it has points, and is then truncated to what was really written. A run of two is
    // written as a repeat, two bytes either way, matching FlagsAreCanonical.
    const size_t start = w.Size();
    uint8_t* p = w.Grow(n);
    const uint8_t* flags = tFlags.data();
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && run < 256 && flags[i + run] == flags[i])
            ++run;
        if (run == 1)
            *p++ = flags[i];
        else {
            *p++ = flags[i] | kRepeat;
            *p++ = uint8_t(run - 1);
        }
        i += run;
    }
    // The written length is measured from the writer's data, as the pointer p was obtained from
    // Grow.
    w.Truncate(start + size_t(p - (w.Data().data() + start)));
    w.Append(ByteSpan(tXs.data(), size_t(xEnd - tXs.data())));
    w.Append(ByteSpan(tYs.data(), size_t(yEnd - tYs.data())));
}

}  // namespace

// Checks the outline before writing anything, then writes header, end points, instructions, flags,
// x data and y data in that order. Each point is rounded first and its step taken from the
// previous rounded point, so rounding never accumulates: x values 0.4 and 1.4 become 0 and 1, a
// step of 1.
void TFTglyf::EncodeSimple(const TGlyphSimpleData& s, Writer& w, uint16_t glyphId) {
    if (!s.IsConsistent())
        throw TFontWriteError(GlyphName(glyphId) + ": contour end points inconsistent");
    if (s.endPoints.size() > 32767)
        throw TFontWriteError(GlyphName(glyphId) + ": more than 32,767 contours");
    if (s.points.size() > 65535)
        throw TFontWriteError(GlyphName(glyphId) + ": more than 65,535 points");
    if (s.instructions.size() > 65535)
        throw TFontWriteError(GlyphName(glyphId) + ": instructions longer than 65,535 bytes");
    w.S16(s.NumberOfContours());
    for (double v : {s.xMin, s.yMin, s.xMax, s.yMax})
        WriteBoxValue(RoundedCoordinate(v, glyphId, "box"), w, glyphId);
    for (uint16_t e : s.endPoints)
        w.U16(e);
    w.U16(s.InstructionLength());
    w.Append(s.instructions);

    const size_t n = s.points.size();
    PrepareScratch(n);
    uint8_t* xp = tXs.data();
    uint8_t* yp = tYs.data();
    // The first step is measured from the origin.
    int64_t px = 0, py = 0;
    for (size_t i = 0; i < n; ++i) {
        int64_t x = RoundedCoordinate(s.points[i].x, glyphId, "coordinate");
        int64_t y = RoundedCoordinate(s.points[i].y, glyphId, "coordinate");
        uint8_t f = s.points[i].onCurve ? kOnCurve : 0;
        f |= EncodeStep(x - px, kXShort, kXSameOrPositive, xp, glyphId, "x step");
        f |= EncodeStep(y - py, kYShort, kYSameOrPositive, yp, glyphId, "y step");
        px = x;
        py = y;
        tFlags[i] = f;
    }
    WritePointData(n, xp, yp, w);
}

// Writes a compact glyph exactly as EncodeSimple writes the same outline:
// its coordinates are whole numbers, so they need no rounding, and the end
// points and instructions are the bytes as read. The data were checked when
// the font was read.
void TFTglyf::EncodeCompact(ByteSpan data, const TCompactGlyph& c, Writer& w, uint16_t glyphId) {
    // Two paths: bytes already in the writer's encoding are copied after a freshly written box;
    // otherwise end points and instructions are copied and the flags and steps re-read and
    // re-encoded the writer's way. The layout offsets are 10 header bytes, 2 per contour end, 2
    // for the instruction length, then the instructions.
    if (c.points > 65535)
        throw TFontWriteError(GlyphName(glyphId) + ": more than 65,535 points");
    w.S16(c.contours);
    for (int32_t v : {c.box.xMin, c.box.yMin, c.box.xMax, c.box.yMax})
        WriteBoxValue(v, w, glyphId);
    // Data already in the writer's own encoding goes out as it is, after the
    // box (which may have been corrected since).
    if (c.canonicalLength >= 10 && c.canonicalLength <= data.size()) {
        w.Append(data.subspan(10, c.canonicalLength - 10));
        return;
    }
    const size_t ends = 2 * size_t(uint16_t(c.contours));
    w.Append(data.subspan(10, ends));
    w.U16(c.instructionLength);
    w.Append(data.subspan(10 + ends + 2, c.instructionLength));

    Reader r(data);
    r.Seek(10 + ends + 2 + c.instructionLength);
    const size_t n = c.points;
    std::string error;
    ReadFlags(r, n, tIn, error);
    PrepareScratch(n);
    for (size_t i = 0; i < n; ++i)
        tFlags[i] = tIn[i] & kOnCurve;
    // Both axes use the same reader r, so the x pass leaves it at the first y byte.
    auto axis = [&](uint8_t shortBit, uint8_t sameBit, uint8_t* p, const char* what) {
        int64_t v = 0, prev = 0;
        for (size_t i = 0; i < n; ++i) {
            v += ReadStep(r, tIn[i], shortBit, sameBit);
            if (v < -32768 || v > 32767)
                throw TFontWriteError(GlyphName(glyphId) + ": coordinate outside 16 bits");
            tFlags[i] |= EncodeStep(v - prev, shortBit, sameBit, p, glyphId, what);
            prev = v;
        }
        return p;
    };
    uint8_t* xEnd = axis(kXShort, kXSameOrPositive, tXs.data(), "x step");
    uint8_t* yEnd = axis(kYShort, kYSameOrPositive, tYs.data(), "y step");
    // A reader that ran out means the stored bytes no longer match what the packed record
    // described when the font was read.
    if (!r.Ok())
        throw TFontWriteError(GlyphName(glyphId) + ": data changed since it was read");
    WritePointData(n, xEnd, yEnd, w);
}

// Flags are derived from the component fields: words when an offset leaves the signed-byte range
// or a point number exceeds 255, and the scale form from twoByTwo, then equal scales (one value),
// then differing ones (two values); scales of exactly 1 write none. xscale = yscale = 0.5 thus
// writes WeHaveAScale and one F2Dot14 value.
void TFTglyf::EncodeComposite(const TGlyphCompositeData& c, Writer& w, uint16_t glyphId) {
    if (c.instructions.size() > 65535)
        throw TFontWriteError(GlyphName(glyphId) + ": instructions longer than 65,535 bytes");
    w.S16(-1);
    w.S16(int16_t(RoundedCoordinate(c.xMin, glyphId, "box")));
    w.S16(int16_t(RoundedCoordinate(c.yMin, glyphId, "box")));
    w.S16(int16_t(RoundedCoordinate(c.xMax, glyphId, "box")));
    w.S16(int16_t(RoundedCoordinate(c.yMax, glyphId, "box")));
    for (size_t i = 0; i < c.components.size(); ++i) {
        const TGlyphComponent& k = c.components[i];
        const bool last = i + 1 == c.components.size();
        uint16_t flags = k.highFlags & CompFlag::KeptHighBits;
        bool words;
        if (k.argsAreXYValues)
            words = k.dx < -128 || k.dx > 127 || k.dy < -128 || k.dy > 127;
        else
            words = k.point1 > 255 || k.point2 > 255;  // point numbers are unsigned
        if (words)
            flags |= CompFlag::Arg1And2AreWords;
        if (k.argsAreXYValues)
            flags |= CompFlag::ArgsAreXYValues;
        if (k.roundXYToGrid)
            flags |= CompFlag::RoundXYToGrid;
        if (k.reserved0010)
            flags |= CompFlag::Reserved0010;
        if (k.useMyMetrics)
            flags |= CompFlag::UseMyMetrics;
        int scaleValues = 0;
        if (k.twoByTwo) {
            flags |= CompFlag::WeHaveTwoByTwo;
            scaleValues = 4;
        } else if (k.xscale != 1.0 || k.yscale != 1.0) {
            if (k.xscale == k.yscale) {
                flags |= CompFlag::WeHaveAScale;
                scaleValues = 1;
            } else {
                flags |= CompFlag::WeHaveXAndYScale;
                scaleValues = 2;
            }
        }
        if (!last)
            flags |= CompFlag::MoreComponents;
        // Only the last component carries WeHaveInstructions, though decoding accepts the bit on
        // any component.
        if (last && !c.instructions.empty())
            flags |= CompFlag::WeHaveInstructions;
        w.U16(flags);
        w.U16(k.glyphIndex);
        if (k.argsAreXYValues) {
            if (words) {
                w.S16(k.dx);
                w.S16(k.dy);
            } else {
                w.S8(int8_t(k.dx));
                w.S8(int8_t(k.dy));
            }
        } else {
            if (words) {
                w.U16(k.point1);
                w.U16(k.point2);
            } else {
                w.U8(uint8_t(k.point1));
                w.U8(uint8_t(k.point2));
            }
        }
        if (scaleValues == 1)
            w.S16(DoubleToF2Dot14(k.xscale));
        else if (scaleValues == 2) {
            w.S16(DoubleToF2Dot14(k.xscale));
            w.S16(DoubleToF2Dot14(k.yscale));
        } else if (scaleValues == 4) {
            w.S16(DoubleToF2Dot14(k.xscale));
            w.S16(DoubleToF2Dot14(k.scale01));
            w.S16(DoubleToF2Dot14(k.scale10));
            w.S16(DoubleToF2Dot14(k.yscale));
        }
    }
    if (!c.instructions.empty()) {
        w.U16(uint16_t(c.instructions.size()));
        w.Append(c.instructions);
    }
}

// Reserves EstimatedSize first so the writer rarely reallocates while the glyphs go out.
void TFTglyf::Write(Bytes& glyf, Bytes& loca) const {
    Writer g;
    g.Reserve(EstimatedSize());
    Write(g, loca);
    glyf = g.Take();
}

// Offsets are taken relative to base, so glyf may be written after other data in the same writer.
// loca always gets 32-bit offsets, numGlyphs + 1 of them, the last being the total length, and
// each glyph is padded to an even length.
void TFTglyf::Write(Writer& g, Bytes& loca) const {
    const size_t base = g.Size();
    Writer l;
    l.Reserve(4 * (glyphs_.size() + 1));
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        l.CheckedU32(g.Size() - base, "loca: offset");
        const TGlyphEntry& e = glyphs_[i];
        // A compact glyph with neither points nor instructions writes no data, like an empty one.
        if (e.kind == GlyphSimple && e.compact) {
            if (e.packed.points != 0 || e.packed.instructionLength != 0)
                EncodeCompact(CompactBytes(e.packed), e.packed, g, uint16_t(i));
        } else if (e.kind == GlyphSimple && e.simple && !(e.simple->points.empty() && e.simple->instructions.empty())) {
            EncodeSimple(*e.simple, g, uint16_t(i));
        } else if (e.kind == GlyphComposite && e.composite && !e.composite->components.empty()) {
            EncodeComposite(*e.composite, g, uint16_t(i));
        }
        // Empty glyphs, outlines without points and composites without
        // components have no data.
        g.PadTo2();
    }
    l.CheckedU32(g.Size() - base, "loca: offset");
    loca = l.Take();
}

// Compact glyphs count their stored size plus a pad byte; a decoded outline counts 10 header
// bytes, 2 for the instruction length, 2 per end point and at most 5 bytes a point (a flag and two
// 16-bit steps); each composite component is counted as 16 bytes.
size_t TFTglyf::EstimatedSize() const {
    size_t total = 0;
    for (const TGlyphEntry& e : glyphs_) {
        if (e.compact)
            total += e.packed.size + 1;
        else if (e.simple)
            total += 12 + 2 * e.simple->endPoints.size() + e.simple->instructions.size() + 5 * e.simple->points.size();
        else if (e.composite)
            total += 12 + 16 * e.composite->components.size() + e.composite->instructions.size();
    }
    // Glyphs stored less tightly than this program writes them grow a
    // little; reserved pages that are never written cost no memory.
    return total + total / 8 + 4096;
}

// ---------------------------------------------------------------- operations

int16_t TFTglyf::Kind(int glyph) const { return Valid(glyph) ? glyphs_[size_t(glyph - 1)].kind : int16_t(GlyphEmpty); }

// A compact glyph is decoded into the caller's scratch and given its packed box, which SetGlyphBox
// may have changed since reading, not the header box. The pointer is then good only until the
// scratch is reused; decoded glyphs return their own data.
const TGlyphSimpleData* TFTglyf::Outline(const TGlyphEntry& e, TGlyphSimpleData& scratch) const {
    if (e.kind != GlyphSimple)
        return nullptr;
    if (!e.compact)
        return e.simple.get();
    TSimpleScan scan;
    std::string error;
    if (!ScanSimple(CompactBytes(e.packed), &scratch, scan, error))
        return nullptr;  // checked when read
    const TGlyphBox& b = e.packed.box;
    scratch.xMin = b.xMin;
    scratch.yMin = b.yMin;
    scratch.xMax = b.xMax;
    scratch.yMax = b.yMax;
    return &scratch;
}

const TGlyphSimpleData* TFTglyf::Outline(int glyph, TGlyphSimpleData& scratch) const {
    return Valid(glyph) ? Outline(glyphs_[size_t(glyph - 1)], scratch) : nullptr;
}

// Compact glyphs answer from their packed record without decoding; composites and empty glyphs
// give zeros.
TOutlineCounts TFTglyf::Counts(const TGlyphEntry& e) {
    if (e.kind != GlyphSimple)
        return {};
    if (e.compact)
        return {e.packed.contours, int32_t(e.packed.points), e.packed.instructionLength};
    if (!e.simple)
        return {};
    return {e.simple->NumberOfContours(), e.simple->NumberOfPoints(), e.simple->InstructionLength()};
}

TOutlineCounts TFTglyf::Counts(int glyph) const {
    return Valid(glyph) ? Counts(glyphs_[size_t(glyph - 1)]) : TOutlineCounts{};
}

// Turns a compact glyph into an owned outline for good, so Write then encodes it with
// EncodeSimple. The returned pointer stays valid while the entry keeps this outline, even when the
// vector moves, as the outline is held by unique_ptr.
TGlyphSimpleData* TFTglyf::EditSimple(int glyph) {
    if (!Valid(glyph))
        return nullptr;
    TGlyphEntry& e = glyphs_[size_t(glyph - 1)];
    if (e.kind != GlyphSimple)
        return nullptr;
    if (e.compact) {
        auto s = std::make_unique<TGlyphSimpleData>();
        if (!Outline(e, *s))
            return nullptr;
        e.simple = std::move(s);
        e.compact = false;
        e.packed = {};
    }
    return e.simple.get();
}

// Null unless the glyph is valid and composite; the const overload below answers the same way.
TGlyphCompositeData* TFTglyf::Composite(int glyph) {
    return Valid(glyph) && glyphs_[size_t(glyph - 1)].kind == GlyphComposite
               ? glyphs_[size_t(glyph - 1)].composite.get()
               : nullptr;
}
const TGlyphCompositeData* TFTglyf::Composite(int glyph) const {
    return Valid(glyph) && glyphs_[size_t(glyph - 1)].kind == GlyphComposite
               ? glyphs_[size_t(glyph - 1)].composite.get()
               : nullptr;
}

// A failed rounding gives 0 and anything else is clamped to the 32-bit range.
static int32_t RoundBox(double v) {
    auto r = RoundToInt64(v);
    if (!r)
        return 0;
    return int32_t(std::clamp<int64_t>(*r, INT32_MIN, INT32_MAX));
}

// The stored box, not one computed from the points: the packed box for compact glyphs, the rounded
// doubles otherwise, zeros for empty glyphs.
TGlyphBox TFTglyf::GlyphBox(int glyph) const {
    if (!Valid(glyph))
        return {};
    const TGlyphEntry& e = glyphs_[size_t(glyph - 1)];
    if (e.kind == GlyphSimple && e.compact)
        return e.packed.box;
    if (e.kind == GlyphSimple && e.simple) {
        const TGlyphSimpleData& s = *e.simple;
        return {RoundBox(s.xMin), RoundBox(s.yMin), RoundBox(s.xMax), RoundBox(s.yMax)};
    }
    if (auto c = Composite(glyph))
        return {RoundBox(c->xMin), RoundBox(c->yMin), RoundBox(c->xMax), RoundBox(c->yMax)};
    return {};
}

// Writes into whichever form the glyph has; a compact glyph stays compact and EncodeCompact writes
// the new box. Empty glyphs are left alone.
void TFTglyf::SetGlyphBox(int glyph, const TGlyphBox& b) {
    auto store = [&](auto* d) {
        d->xMin = b.xMin;
        d->yMin = b.yMin;
        d->xMax = b.xMax;
        d->yMax = b.yMax;
    };
    if (!Valid(glyph))
        return;
    TGlyphEntry& e = glyphs_[size_t(glyph - 1)];
    if (e.kind == GlyphSimple && e.compact)
        e.packed.box = b;
    else if (e.kind == GlyphSimple && e.simple)
        store(e.simple.get());
    else if (auto c = Composite(glyph))
        store(c);
}

// Discards any previous contents for a new empty outline and selects the glyph.
void TFTglyf::MakeSimple(int glyph) {
    if (!Valid(glyph))
        return;
    TGlyphEntry& e = glyphs_[size_t(glyph - 1)];
    e.composite.reset();
    e.compact = false;
    e.simple = std::make_unique<TGlyphSimpleData>();
    e.kind = GlyphSimple;
    e.selected = true;
}

// Any kind other than composite or simple makes the glyph empty.
void TFTglyf::SetKind(int glyph, int16_t kind) {
    if (!Valid(glyph))
        return;
    if (kind == GlyphComposite) {
        TGlyphEntry& e = glyphs_[size_t(glyph - 1)];
        e.simple.reset();
        e.compact = false;
        e.composite = std::make_unique<TGlyphCompositeData>();
        e.kind = GlyphComposite;
        e.selected = true;
    } else if (kind == GlyphSimple) {
        MakeSimple(glyph);
    } else {
        MakeEmpty(glyph);
    }
}

// Besides dropping all data, an emptied glyph is deselected.
void TFTglyf::MakeEmpty(int glyph) {
    if (!Valid(glyph))
        return;
    TGlyphEntry& e = glyphs_[size_t(glyph - 1)];
    e.simple.reset();
    e.composite.reset();
    e.compact = false;
    e.kind = GlyphEmpty;
    e.selected = false;
}

void TFTglyf::InsertGlyph(int position, int16_t kind) {
    TGlyphEntry e;
    e.kind = kind;
    if (kind == GlyphComposite)
        e.composite = std::make_unique<TGlyphCompositeData>();
    else if (kind == GlyphSimple)
        e.simple = std::make_unique<TGlyphSimpleData>();
    e.selected = true;
    InsertEntry(position, std::move(e));
}

// position is clamped to 1..size+1, so 0 inserts first and a too large one appends. Component
// references are left as they are; ShiftComponentReferences adjusts them.
void TFTglyf::InsertEntry(int position, TGlyphEntry entry) {
    position = std::clamp(position, 1, int(glyphs_.size()) + 1);
    glyphs_.insert(glyphs_.begin() + (position - 1), std::move(entry));
}

// As with insertion, component references to later glyphs are not renumbered here.
void TFTglyf::DeleteGlyph(int glyph) {
    if (!Valid(glyph))
        return;
    glyphs_.erase(glyphs_.begin() + (glyph - 1));
}

// The early return spares a compact glyph without instructions from being decoded by EditSimple;
// one with instructions is decoded and stops being compact. Returns whether any instructions were
// removed.
bool TFTglyf::RemoveInstructions(int glyph) {
    if (Counts(glyph).instructionLength == 0 && !Composite(glyph))
        return false;
    if (auto s = EditSimple(glyph)) {
        bool had = !s->instructions.empty();
        s->instructions.clear();
        return had;
    }
    if (auto c = Composite(glyph)) {
        bool had = !c->instructions.empty();
        c->instructions.clear();
        return had;
    }
    return false;
}

// The numbers returned count from one, as the other calls take them.
std::vector<int> TFTglyf::Selection() const {
    std::vector<int> out;
    for (size_t i = 0; i < glyphs_.size(); ++i)
        if (glyphs_[i].selected)
            out.push_back(int(i + 1));
    return out;
}

int TFTglyf::SelectedCount() const {
    return int(std::count_if(glyphs_.begin(), glyphs_.end(), [](const TGlyphEntry& e) { return e.selected; }));
}

// Numbers that are not valid are skipped, and duplicates just select the same glyph twice.
void TFTglyf::SetSelection(const std::vector<int>& glyphs) {
    for (auto& e : glyphs_)
        e.selected = false;
    for (int g : glyphs)
        if (Valid(g))
            glyphs_[size_t(g - 1)].selected = true;
}

bool TFTglyf::IsSelected(int glyph) const { return Valid(glyph) && glyphs_[size_t(glyph - 1)].selected; }

bool TFTglyf::SetSelected(int glyph, bool value) {
    if (!Valid(glyph))
        return false;
    glyphs_[size_t(glyph - 1)].selected = value;
    return true;
}

int TFTglyf::ComponentCount(int glyph) const {
    auto c = Composite(glyph);
    return c ? int(c->components.size()) : 0;
}

// glyphIndex counts from zero; the result is the new one-based number of the component, or 0 when
// the glyph is not composite.
int TFTglyf::AddComponent(int glyph, uint16_t glyphIndex) {
    auto c = Composite(glyph);
    if (!c)
        return 0;
    TGlyphComponent k;
    k.glyphIndex = glyphIndex;
    k.scale01 = k.scale10 = 1.0;  // as the editor has always added them; unused without twoByTwo
    c->components.push_back(k);
    return int(c->components.size());
}

// k counts from one.
bool TFTglyf::DeleteComponent(int glyph, int k) {
    auto c = Composite(glyph);
    if (!c || k < 1 || size_t(k) > c->components.size())
        return false;
    c->components.erase(c->components.begin() + (k - 1));
    return true;
}

// Component indices count from zero, so index + 1 is compared with the one-based glyph.
bool TFTglyf::IsUsedAsComponent(int glyph) const {
    for (const auto& e : glyphs_)
        if (e.kind == GlyphComposite && e.composite)
            for (const auto& k : e.composite->components)
                if (int(k.glyphIndex) + 1 == glyph)
                    return true;
    return false;
}

// Every reference at or above from moves by delta: with delta 1, a reference to index 5 becomes 6.
void TFTglyf::ShiftComponentReferences(uint16_t from, int delta) {
    for (auto& e : glyphs_)
        if (e.kind == GlyphComposite && e.composite)
            for (auto& k : e.composite->components)
                if (k.glyphIndex >= from)
                    k.glyphIndex = uint16_t(int(k.glyphIndex) + delta);
}

// ---------------------------------------------------------------- boxes

// m = {a, b, c, d, e, f}: x' = a x + c y + e, y' = b x + d y + f.
bool TFTglyf::ComputeBoxRec(int glyph, double m[6], int depth, std::vector<uint8_t>& onPath, bool& any, double& x0,
                            double& y0, double& x1, double& y1) const {
    // Adds the box of glyph under the transform m to the running box (x0, y0)-(x1, y1), which any
    // marks as started. Simple glyphs contribute their rounded transformed points and composites
    // recurse with their component transforms folded into m. False means the box cannot be
    // computed: a cycle, the depth limit or point matching.
    if (!Valid(glyph))
        return true;  // a component beyond the count adds nothing
    const TGlyphEntry& e = glyphs_[size_t(glyph - 1)];
    // A pure move by whole units, small enough to stay exact in a double, so boxes of whole-number
    // points can be shifted instead of recomputed.
    const bool translation = m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && m[4] == std::floor(m[4]) &&
                             m[5] == std::floor(m[5]) && std::fabs(m[4]) < 1e9 && std::fabs(m[5]) < 1e9;
    // Compact points are whole numbers, so pointBox moved by the offset equals the box of the
    // moved points.
    if (e.kind == GlyphSimple && e.compact) {
        if (e.packed.points == 0)
            return true;
        if (translation) {
            // The points are whole numbers: their box moves with them.
            const TGlyphBox& b = e.packed.pointBox;
            double lx = b.xMin + m[4], hx = b.xMax + m[4], ly = b.yMin + m[5], hy = b.yMax + m[5];
            if (!any) {
                x0 = lx;
                x1 = hx;
                y0 = ly;
                y1 = hy;
                any = true;
            } else {
                x0 = std::min(x0, lx);
                x1 = std::max(x1, hx);
                y0 = std::min(y0, ly);
                y1 = std::max(y1, hy);
            }
            return true;
        }
    }
    if (e.kind == GlyphSimple && (e.simple || e.compact)) {
        const TGlyphSimpleData* s = Outline(e, boxScratch_);
        if (!s)
            return true;
        const auto& pts = s->points;
        if (pts.empty())
            return true;
        // The cache is on only inside ComputeAllBoxes and only for decoded outlines. State 0 is
        // unknown, 1 whole points with a cached box, 2 not whole.
        if (simpleBoxesValid_ && translation && !e.compact) {
            // Rounding commutes with a whole-unit move when the points are whole.
            const size_t id = size_t(glyph - 1);
            if (simpleBoxState_[id] == 0) {
                bool whole = true;
                for (const auto& p : pts)
                    if (p.x != std::floor(p.x) || p.y != std::floor(p.y) || std::fabs(p.x) > 1e9 ||
                        std::fabs(p.y) > 1e9) {
                        whole = false;
                        break;
                    }
                if (whole) {
                    double lx = pts[0].x, hx = lx, ly = pts[0].y, hy = ly;
                    for (const auto& p : pts) {
                        lx = std::min(lx, p.x);
                        hx = std::max(hx, p.x);
                        ly = std::min(ly, p.y);
                        hy = std::max(hy, p.y);
                    }
                    simpleBoxes_[id] = {{int32_t(lx), int32_t(ly), int32_t(hx), int32_t(hy)}, true};
                }
                simpleBoxState_[id] = whole ? 1 : 2;
            }
            if (simpleBoxState_[id] == 1) {
                const TGlyphBox& b = simpleBoxes_[id].box;
                double lx = b.xMin + m[4], hx = b.xMax + m[4], ly = b.yMin + m[5], hy = b.yMax + m[5];
                if (!any) {
                    x0 = lx;
                    x1 = hx;
                    y0 = ly;
                    y1 = hy;
                    any = true;
                } else {
                    x0 = std::min(x0, lx);
                    x1 = std::max(x1, hx);
                    y0 = std::min(y0, ly);
                    y1 = std::max(y1, hy);
                }
                return true;
            }
        }
        // The general path: every point is transformed, then rounded half to even, and the
        // extremes taken, so x values 0.5 and 1.5 give 0 and 2.
        const bool identity = m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && m[4] == 0 && m[5] == 0;
        double lx = 0, ly = 0, hx = 0, hy = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& p = pts[i];
            double x = identity ? p.x : m[0] * p.x + m[2] * p.y + m[4];
            double y = identity ? p.y : m[1] * p.x + m[3] * p.y + m[5];
            x = RoundHalfEven(x);
            y = RoundHalfEven(y);
            if (i == 0) {
                lx = hx = x;
                ly = hy = y;
            } else {
                lx = std::min(lx, x);
                hx = std::max(hx, x);
                ly = std::min(ly, y);
                hy = std::max(hy, y);
            }
        }
        if (!any) {
            x0 = lx;
            x1 = hx;
            y0 = ly;
            y1 = hy;
            any = true;
        } else {
            x0 = std::min(x0, lx);
            x1 = std::max(x1, hx);
            y0 = std::min(y0, ly);
            y1 = std::max(y1, hy);
        }
        return true;
    }
    // Empty glyphs and composites without data add nothing.
    if (e.kind != GlyphComposite || !e.composite)
        return true;
    // Returning false here sends the failure up through every caller, so the whole box fails, not
    // just this part.
    if (depth >= kMaxComponentDepth || onPath[size_t(glyph - 1)])
        return false;
    onPath[size_t(glyph - 1)] = 1;
    bool ok = true;
    for (const auto& k : e.composite->components) {
        if (!k.argsAreXYValues) {
            ok = false;
            break;
        }  // point matching: placement not computed
        // Component transform: x' = xs x + s10 y + dx, y' = s01 x + ys y + dy.
        double ca = k.xscale, cb = k.twoByTwo ? k.scale01 : 0, cc = k.twoByTwo ? k.scale10 : 0, cd = k.yscale;
        double ox = 0, oy = 0;
        // Place at the origin gives the component's offset, with the scaled-offset rule applied.
        k.Place(0, 0, ox, oy);
        // n composes m with the component transform: m moving by (100, 0) and a component with
        // xscale 2 and dx 10 give {2, 0, 0, 1, 110, 0}.
        double n[6] = {m[0] * ca + m[2] * cb, m[1] * ca + m[3] * cb,        m[0] * cc + m[2] * cd,
                       m[1] * cc + m[3] * cd, m[0] * ox + m[2] * oy + m[4], m[1] * ox + m[3] * oy + m[5]};
        if (!ComputeBoxRec(int(k.glyphIndex) + 1, n, depth + 1, onPath, any, x0, y0, x1, y1)) {
            ok = false;
            break;
        }
    }
    // The mark is cleared after a break too, leaving pathScratch_ all zero for the next call.
    onPath[size_t(glyph - 1)] = 0;
    return ok;
}

// False for an invalid or empty glyph and for any failure of the walk; true with a zero box when
// nothing contributed, as for a composite whose components are all empty.
bool TFTglyf::ComputeBox(int glyph, TGlyphBox& box) const {
    if (!Valid(glyph) || glyphs_[size_t(glyph - 1)].kind == GlyphEmpty)
        return false;
    // The path marks are cleared again by every traversal, so one buffer
    // serves all calls: boxes of many composites stay linear in time.
    std::vector<uint8_t>& onPath = pathScratch_;
    // The marks buffer is rebuilt only when the glyph count has changed.
    if (onPath.size() != glyphs_.size())
        onPath.assign(glyphs_.size(), 0);
    double m[6] = {1, 0, 0, 1, 0, 0};
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!ComputeBoxRec(glyph, m, 0, onPath, any, x0, y0, x1, y1))
        return false;
    if (!any) {
        box = {};
        return true;
    }
    // Coordinates beyond the 32-bit range are clamped rather than wrapped.
    auto clampI = [](double v) { return int32_t(std::clamp(v, -2147483648.0, 2147483647.0)); };
    box = {clampI(x0), clampI(y0), clampI(x1), clampI(y1)};
    return true;
}

// Turns the simple-box cache on for this pass alone and releases it afterwards; ok[i] tells
// whether boxes[i] was computed.
void TFTglyf::ComputeAllBoxes(std::vector<TGlyphBox>& boxes, std::vector<uint8_t>& ok) const {
    boxes.assign(glyphs_.size(), {});
    ok.assign(glyphs_.size(), 0);
    simpleBoxes_.assign(glyphs_.size(), {});
    simpleBoxState_.assign(glyphs_.size(), 0);
    simpleBoxesValid_ = true;
    for (size_t i = 0; i < glyphs_.size(); ++i)
        ok[i] = ComputeBox(int(i + 1), boxes[i]);
    simpleBoxesValid_ = false;
    simpleBoxes_ = {};
    simpleBoxState_ = {};
}

// Glyphs whose box cannot be computed keep their stored box.
void TFTglyf::RecomputeGlyphBounds() {
    std::vector<TGlyphBox> boxes;
    std::vector<uint8_t> ok;
    ComputeAllBoxes(boxes, ok);
    for (size_t i = 0; i < glyphs_.size(); ++i)
        if (ok[i])
            SetGlyphBox(int(i + 1), boxes[i]);  // otherwise kept as stored
}

// points, contours and visits of every composite, memoised so that shared
// sub-composites are expanded once; a glyph met again on its own path (a
// cycle) or beyond the depth limit adds nothing.
std::vector<TFTglyf::CompositeStats> TFTglyf::AllCompositeStats() const {
    // The memo is indexed by zero-based position; entries of non-composites stay default.
    std::vector<CompositeStats> memo(glyphs_.size());
    std::vector<uint8_t> state(glyphs_.size(), 0);  // 0 new, 1 on path, 2 done
    auto rec = [&](auto&& self, size_t i, int depth) -> CompositeStats {
        if (state[i] == 2)
            return memo[i];
        if (state[i] == 1 || depth >= kMaxComponentDepth)
            return {};
        state[i] = 1;
        CompositeStats st;
        const auto& c = *glyphs_[i].composite;
        st.elements = uint32_t(c.components.size());
        // depth adds up: one for this glyph plus the depth of every composite child, summed over
        // all of them.
        st.depth = 1;
        for (const auto& k : c.components) {
            // child counts from zero; references beyond the table are skipped.
            size_t child = k.glyphIndex;
            if (child >= glyphs_.size())
                continue;
            const TGlyphEntry& e = glyphs_[child];
            if (e.kind == GlyphSimple) {
                const TOutlineCounts n = Counts(e);
                st.points += uint32_t(n.points);
                st.contours += uint32_t(n.contours);
            } else if (e.kind == GlyphComposite && e.composite) {
                CompositeStats sub = self(self, child, depth + 1);
                st.points += sub.points;
                st.contours += sub.contours;
                st.depth += sub.depth;
            }
        }
        state[i] = 2;
        memo[i] = st;
        return st;
    };
    for (size_t i = 0; i < glyphs_.size(); ++i)
        if (glyphs_[i].kind == GlyphComposite && glyphs_[i].composite)
            rec(rec, i, 0);
    return memo;
}

// Computes the statistics of every composite on each call, so its cost grows with the whole table.
TFTglyf::CompositeStats TFTglyf::ExpandComposite(int glyph) const {
    if (!Composite(glyph))
        return {};
    return AllCompositeStats()[size_t(glyph - 1)];
}

}  // namespace ovl
