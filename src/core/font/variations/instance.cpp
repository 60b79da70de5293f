/*
 * Builds one instance of a variable TrueType font at a point in its design space. TDesignSpace
 * reads the fvar axes, named instances and avar segment maps, and turns user settings into
 * normalised 2.14 coordinates. TGlyphInstancer holds those coordinates and the parsed gvar table,
 * and applies the tuple deltas that count there to simple outlines, composite offsets, phantom
 * points and advances. Its glyph numbers start at 1, while gvar and HVAR are indexed by glyph - 1.
 * MakeStaticInstance writes the varied glyphs and metrics into a copy of the font and then drops
 * the variation tables; CheckVariationTables only reports problems.
 */
#include "font/variations/instance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "font/font.h"

namespace ovl {

namespace {

constexpr Tag kFvar = MakeTag("fvar"), kAvar = MakeTag("avar"), kGvar = MakeTag("gvar");

// A 16.16 value read as signed, e.g. 0x00018000 gives 1.5 and 0xFFFF0000 gives -1.0.
double Fixed(uint32_t v) { return double(int32_t(v)) / 65536.0; }
// 16384 stands for 1.0, so -8192 gives -0.5.
double F2Dot14(int16_t v) { return double(v) / 16384.0; }

// The interpolation of one axis for the untouched points between touched
// points r1 and r2 (indices into the contour's run), as renderers do it.
void InferRun(const std::vector<double>& in, const std::vector<double>& d, size_t r1, size_t r2,
              const std::vector<size_t>& run, std::vector<double>& out) {
    // Points beyond either reference take that reference's delta; points between are interpolated.
    // E.g. in1=100 d1=10, in2=200 d2=30 and x=150 give 20. When in1 equals in2, every x falls in
    // one of the first two cases, so the division is never by zero.
    double in1 = in[r1], in2 = in[r2], d1 = d[r1], d2 = d[r2];
    // After the swap in1 <= in2, and each delta still travels with its own coordinate.
    if (in1 > in2) {
        std::swap(in1, in2);
        std::swap(d1, d2);
    }
    for (size_t p : run) {
        const double x = in[p];
        if (x <= in1)
            out[p] = d1;
        else if (x >= in2)
            out[p] = d2;
        else
            out[p] = d1 + (x - in1) * (d2 - d1) / (in2 - in1);
    }
}

}  // namespace

// The three lists are cleared first, so a failed read leaves no stale axes. A font without fvar
// gives false with `why` untouched.
bool TDesignSpace::Read(const TFTfont& font, std::string& why) {
    Axes.clear();
    Instances.clear();
    Maps.clear();
    const TFTunknown* fvar = font.FindRaw("fvar");
    if (!fvar)
        return false;
    Reader r(fvar->data);
    const uint16_t major = r.U16();
    // The minor version and, below, the reserved field are skipped.
    r.U16();
    const uint16_t axesOffset = r.U16();
    r.U16();
    const uint16_t axisCount = r.U16(), axisSize = r.U16(), instanceCount = r.U16(), instanceSize = r.U16();
    // An axis record needs 20 bytes (tag, three 16.16 values, flags, name id). An instance needs 4
    // bytes plus one 16.16 coordinate per axis.
    if (!r.Ok() || major != 1 || axisSize < 20 || instanceSize < 4u + 4u * axisCount) {
        why = "fvar: the header cannot be read";
        return false;
    }
    // The sum is taken in 64 bits so large counts cannot wrap past the size check.
    if (uint64_t(axesOffset) + uint64_t(axisCount) * axisSize + uint64_t(instanceCount) * instanceSize >
        fvar->data.size()) {
        why = "fvar: the axes and instances run past the table";
        return false;
    }
    for (uint16_t a = 0; a < axisCount; ++a) {
        // Each record gets its own reader seeked to its start, so an axisSize over 20 simply skips
        // the extra bytes.
        Reader x(fvar->data);
        x.Seek(axesOffset + size_t(a) * axisSize);
        TVariationAxis axis;
        axis.tag = x.U32();
        axis.minValue = Fixed(x.U32());
        axis.defaultValue = Fixed(x.U32());
        axis.maxValue = Fixed(x.U32());
        axis.flags = x.U16();
        axis.nameID = x.U16();
        // One bad axis rejects the whole fvar. Instances are still empty at this point, so nothing
        // of it stays.
        if (!(axis.minValue <= axis.defaultValue && axis.defaultValue <= axis.maxValue)) {
            why = "fvar: axis " + TagToString(axis.tag) + " has its default outside its range";
            Axes.clear();
            return false;
        }
        Axes.push_back(axis);
    }
    const size_t instancesAt = axesOffset + size_t(axisCount) * axisSize;
    for (uint16_t i = 0; i < instanceCount; ++i) {
        Reader x(fvar->data);
        x.Seek(instancesAt + size_t(i) * instanceSize);
        TNamedInstance inst;
        inst.subfamilyNameID = x.U16();
        x.U16();
        for (uint16_t a = 0; a < axisCount; ++a)
            inst.coordinates.push_back(Fixed(x.U32()));
        // The PostScript name id is read only when the record has two bytes to spare after the
        // coordinates.
        if (instanceSize >= 6u + 4u * axisCount)
            inst.postScriptNameID = x.U16();
        Instances.push_back(std::move(inst));
    }
    // One empty map per axis, so Normalize maps nothing unless a complete avar is adopted below.
    Maps.assign(axisCount, {});
    if (const TFTunknown* avar = font.FindRaw("avar")) {
        Reader m(avar->data);
        // Major version, minor version and a reserved field, then the axis count, which must equal
        // fvar's.
        m.U16();
        m.U16();
        m.U16();
        const uint16_t count = m.U16();
        if (m.Ok() && count == axisCount) {
            std::vector<std::vector<std::pair<double, double>>> maps(axisCount);
            for (uint16_t a = 0; a < axisCount && m.Ok(); ++a) {
                const uint16_t n = m.U16();
                // Each axis map holds n pairs of 2.14 values, 4 bytes per pair.
                if (!m.NeedRecords(n, 4))
                    break;
                for (uint16_t k = 0; k < n; ++k) {
                    const double from = F2Dot14(m.S16());
                    const double to = F2Dot14(m.S16());
                    maps[a].push_back({from, to});
                }
            }
            // The maps replace the empty ones only when every read stayed in bounds. A partial
            // avar is never half-applied.
            if (m.Ok())
                Maps = std::move(maps);
            else
                why = "avar: the segment maps run past the table; it is not applied";
        } else {
            why = "avar: its axis count is not fvar's; it is not applied";
        }
    }
    // Still true when avar was rejected; `why` then carries a warning that CheckVariationTables
    // reports.
    return true;
}

std::vector<double> TDesignSpace::Defaults() const {
    std::vector<double> v;
    for (const auto& a : Axes)
        v.push_back(a.defaultValue);
    return v;
}

int TDesignSpace::AxisIndex(Tag tag) const {
    for (size_t a = 0; a < Axes.size(); ++a)
        if (Axes[a].tag == tag)
            return int(a);
    return -1;
}

// Settings are comma-separated TAG=VALUE items, e.g. "wght=700,wdth=80". Axes not named keep their
// defaults, and a later item for the same axis overrides an earlier one. Values are not clamped
// here; Normalize does that.
bool TDesignSpace::ParseSettings(const std::string& text, std::vector<double>& user, std::string& why) const {
    user = Defaults();
    size_t at = 0;
    // `comma` is clamped to the text's end, so the last item is read too, and `at` then moves past
    // the end to stop the loop. Empty items from ",," or a trailing comma are skipped.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        at = comma + 1;
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        // The tag must be one to four characters.
        if (eq == std::string::npos || eq == 0 || eq > 4) {
            why = "\"" + item + "\" is not TAG=VALUE";
            return false;
        }
        std::string tag = item.substr(0, eq);
        // Short tags are padded with spaces to four characters, e.g. "op" becomes "op  ".
        tag.resize(4, ' ');
        const int axis = AxisIndex(StringToTag(tag));
        if (axis < 0) {
            why = "the font has no axis \"" + item.substr(0, eq) + "\"";
            return false;
        }
        const std::string value = item.substr(eq + 1);
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // The whole value must parse, so "700px" is refused; infinities and NaN are refused too.
        if (value.empty() || *end != 0 || !std::isfinite(v)) {
            why = "\"" + value + "\" is not a number";
            return false;
        }
        user[size_t(axis)] = v;
    }
    return true;
}

// An axis with min 100, default 400 and max 900 maps 650 to (650-400)/500 = 0.5 and 250 to
// (250-400)/300 = -0.5. A missing user value counts as the default, giving 0. After the clamp, v <
// default implies min < default, so neither division is by zero.
std::vector<double> TDesignSpace::Normalize(const std::vector<double>& user) const {
    std::vector<double> out(Axes.size(), 0.0);
    for (size_t a = 0; a < Axes.size(); ++a) {
        const TVariationAxis& x = Axes[a];
        const double v = std::clamp(a < user.size() ? user[a] : x.defaultValue, x.minValue, x.maxValue);
        double n = 0;
        if (v < x.defaultValue)
            n = (v - x.defaultValue) / (x.defaultValue - x.minValue);
        else if (v > x.defaultValue)
            n = (v - x.defaultValue) / (x.maxValue - x.defaultValue);
        // Normalised values are 2.14 numbers in the file's arithmetic.
        n = std::round(n * 16384.0) / 16384.0;
        // The avar map is applied only when it has two or more pairs. It searches for the first
        // segment whose end is at or past n; the last segment serves any larger n. E.g. with pairs
        // (-1,-1), (0,0), (0.5,0.8), (1,1), n=0.25 falls in the third segment and becomes
        // 0.25*0.8/0.5 = 0.4. An n at or below the segment's start takes that start's mapped
        // value.
        const auto& map = a < Maps.size() ? Maps[a] : std::vector<std::pair<double, double>>{};
        if (map.size() >= 2) {
            for (size_t k = 1; k < map.size(); ++k) {
                if (n > map[k].first && k + 1 < map.size())
                    continue;
                const auto [f0, t0] = map[k - 1];
                const auto [f1, t1] = map[k];
                if (n <= f0)
                    n = t0;
                else if (f1 != f0)
                    n = t0 + (n - f0) * (t1 - t0) / (f1 - f0);
                else
                    n = t1;
                break;
            }
            // The mapped value is rounded back to 2.14.
            n = std::round(n * 16384.0) / 16384.0;
        }
        out[a] = n;
    }
    return out;
}

// The scalar is the product of one factor per axis; axes whose peak is 0 contribute 1, and
// coordinates missing from `coords` count as 0. For a plain tuple with peak 1.0, a coordinate of
// 0.5 gives 0.5, and -0.3 gives 0 because it lies outside [0, peak]. For an intermediate region
// 0.2/0.5/1.0, a coordinate of 0.8 gives (1-0.8)/(1-0.5) = 0.4. One zero factor ends the loop at
// once.
double TupleScalar(const TTupleVariation& t, const std::vector<double>& coords) {
    double scalar = 1.0;
    for (size_t a = 0; a < t.peak.size(); ++a) {
        const double peak = F2Dot14(t.peak[a]);
        if (peak == 0)
            continue;
        const double v = a < coords.size() ? coords[a] : 0.0;
        // A coordinate at the peak gives a factor of 1. Together with the range tests, this keeps
        // peak - s and e - peak from being zero in the divisions.
        if (v == peak)
            continue;
        if (t.Intermediate()) {
            const double s = F2Dot14(t.start[a]), e = F2Dot14(t.end[a]);
            if (s > peak || peak > e || (s < 0 && e > 0))
                continue;  // an invalid region is ignored
            if (v < s || v > e)
                return 0;
            scalar *= v < peak ? (v - s) / (peak - s) : (e - v) / (e - peak);
        } else {
            if (v == 0 || v < std::min(0.0, peak) || v > std::max(0.0, peak))
                return 0;
            scalar *= v / peak;
        }
    }
    return scalar;
}

namespace {

// Lists reused from one glyph to the next, one set per thread, reached once
// per call.
struct TInstanceScratch {
    // Each user takes its own members: Infer uses refs and run, ApplySimpleDeltas x0 to iy, Simple
    // xs and ys. Nested calls therefore do not overwrite each other's lists.
    std::vector<size_t> refs, run;
    std::vector<double> x0, y0, dx, dy, ix, iy, xs, ys;
};

[[gnu::noinline]] TInstanceScratch& InstanceScratch() {
    thread_local TInstanceScratch scratch;
    return scratch;
}

// InferUntouched over coordinates already taken out of the outline.
void Infer(const TGlyphSimpleData& s, const std::vector<double>& xs, const std::vector<double>& ys,
           const std::vector<uint8_t>& touched, const std::vector<double>& dx, const std::vector<double>& dy,
           std::vector<double>& outX, std::vector<double>& outY) {
    // Only the n outline points are inferred; phantom entries in dx, dy and touched are ignored
    // here. Touched points keep the deltas copied at the start.
    const size_t n = s.points.size();
    outX.assign(dx.begin(), dx.begin() + ptrdiff_t(n));
    outY.assign(dy.begin(), dy.begin() + ptrdiff_t(n));
    size_t first = 0;
    TInstanceScratch& scratch = InstanceScratch();
    std::vector<size_t>& refs = scratch.refs;
    std::vector<size_t>& run = scratch.run;
    for (const uint16_t endPoint : s.endPoints) {
        // A contour end past the last point is cut to it. An end that goes backwards stops the
        // walk.
        const size_t last = std::min<size_t>(endPoint, n ? n - 1 : 0);
        if (n == 0 || last < first)
            break;
        refs.clear();
        for (size_t p = first; p <= last; ++p)
            if (touched[p])
                refs.push_back(p);
        // A contour with no touched point does not move. One with a single touched point moves
        // wholly by that point's delta.
        if (refs.empty()) {
            for (size_t p = first; p <= last; ++p)
                outX[p] = outY[p] = 0;
        } else if (refs.size() == 1) {
            for (size_t p = first; p <= last; ++p) {
                outX[p] = dx[refs[0]];
                outY[p] = dy[refs[0]];
            }
        } else {
            // Each touched point is paired with the next one, wrapping from the last back to the
            // first. E.g. in contour 0..5 with 1 and 4 touched, the pair (1,4) infers 2 and 3, and
            // the pair (4,1) infers 5 and 0.
            for (size_t k = 0; k < refs.size(); ++k) {
                const size_t r1 = refs[k], r2 = refs[(k + 1) % refs.size()];
                run.clear();
                // The untouched points after r1 up to r2, round the contour.
                for (size_t p = r1 == last ? first : r1 + 1; p != r2; p = p == last ? first : p + 1)
                    run.push_back(p);
                // Adjacent touched points leave no untouched point between them.
                if (run.empty())
                    continue;
                InferRun(xs, dx, r1, r2, run, outX);
                InferRun(ys, dy, r1, r2, run, outY);
            }
        }
        first = last + 1;
    }
}

}  // namespace

// A public entry point that first copies the outline's coordinates into doubles.
void InferUntouched(const TGlyphSimpleData& s, const std::vector<uint8_t>& touched, const std::vector<double>& dx,
                    const std::vector<double>& dy, std::vector<double>& outX, std::vector<double>& outY) {
    const size_t n = s.points.size();
    std::vector<double> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = s.points[i].x;
        ys[i] = s.points[i].y;
    }
    Infer(s, xs, ys, touched, dx, dy, outX, outY);
}

// xs and ys hold the outline points followed by the phantom points, and deltas accumulate into
// them. x0 and y0 keep the unvaried outline, because inference for every tuple must use the
// original coordinates, not ones already moved by earlier tuples.
void ApplySimpleDeltas(const TGlyphSimpleData& s, const TGlyphVariations& v, const std::vector<double>& coords,
                       std::vector<double>& xs, std::vector<double>& ys) {
    const size_t n = s.points.size();
    TInstanceScratch& scratch = InstanceScratch();
    std::vector<double>&x0 = scratch.x0, &y0 = scratch.y0, &dx = scratch.dx, &dy = scratch.dy, &ix = scratch.ix,
    &iy = scratch.iy;
    x0.assign(xs.begin(), xs.begin() + ptrdiff_t(n));
    y0.assign(ys.begin(), ys.begin() + ptrdiff_t(n));
    for (const TTupleVariation& t : v.tuples) {
        const double scalar = TupleScalar(t, coords);
        // Tuples whose touched list does not match xs are skipped, including the unused ones a
        // filtered decode leaves with an empty list.
        if (scalar == 0 || t.touched.size() != xs.size())
            continue;
        // When every outline point is touched, no inference is needed and all deltas are added
        // directly.
        const bool all = std::all_of(t.touched.begin(), t.touched.begin() + ptrdiff_t(n), [](uint8_t b) { return b; });
        if (all) {
            for (size_t p = 0; p < xs.size(); ++p) {
                xs[p] += scalar * t.dx[p];
                ys[p] += scalar * t.dy[p];
            }
            continue;
        }
        dx.assign(t.dx.begin(), t.dx.begin() + ptrdiff_t(n));
        dy.assign(t.dy.begin(), t.dy.begin() + ptrdiff_t(n));
        Infer(s, x0, y0, t.touched, dx, dy, ix, iy);
        for (size_t p = 0; p < n; ++p) {
            xs[p] += scalar * ix[p];
            ys[p] += scalar * iy[p];
        }
        // Phantom points are never inferred; only their explicit deltas apply.
        for (size_t p = n; p < xs.size(); ++p)
            if (t.touched[p]) {
                xs[p] += scalar * t.dx[p];
                ys[p] += scalar * t.dy[p];
            }
    }
}

namespace {
// Only the tuples that count at a location are decoded for drawing it.
bool NonZeroHere(const TTupleVariation& t, const void* coords) {
    // `coords` is the std::vector<double> of normalised coordinates passed as the filter context.
    return TupleScalar(t, *static_cast<const std::vector<double>*>(coords)) != 0;
}
}  // namespace

// False when the font has no gvar. Parse's message reaches `why` only when a string was given.
bool ReadGvar(const TFTfont& font, TGvarTable& out, std::string* why) {
    const TFTunknown* raw = font.FindRaw("gvar");
    if (!raw)
        return false;
    std::string w;
    const bool ok = out.Parse(raw->data, font.NumGlyphs(), w);
    if (why)
        *why = w;
    return ok;
}

// Each simple outline point counts as a point, and so does each composite component. The four
// phantom points are always added, so an empty or unknown glyph has 4.
uint32_t VariationPointCount(const TFTfont& font, int glyph) {
    if (!font.Glyf || !font.Glyf->Valid(glyph))
        return 4;
    const int16_t kind = font.Glyf->Kind(glyph);
    if (kind == GlyphSimple)
        return uint32_t(font.Glyf->Counts(glyph).points) + 4;
    if (kind == GlyphComposite)
        return uint32_t(font.Glyf->ComponentCount(glyph)) + 4;
    return 4;
}

TGlyphInstancer::TGlyphInstancer(const TFTfont& font, std::vector<double> coords)
    : font_(font), coords_(std::move(coords)) {
    // At the default location every coordinate is 0 and no delta applies, so the instancer stays
    // inactive and each method returns the unvaried result.
    const bool atDefault = std::all_of(coords_.begin(), coords_.end(), [](double c) { return c == 0; });
    active_ = !atDefault && ReadGvar(font, gvar_);
}

// Returns false and leaves `out` untouched when the glyph is out of range, its data fail to decode
// or no tuple counts here.
bool TGlyphInstancer::Simple(int glyph, const TGlyphSimpleData& base, TGlyphSimpleData& out) const {
    if (!active_ || glyph < 1 || glyph > gvar_.GlyphCount())
        return false;
    // The decoded tuples are kept in a member between calls, so their lists are reused.
    TGlyphVariations& v = scratch_;
    std::string why;
    const uint32_t points = uint32_t(base.points.size()) + 4;
    // Only the tuples that count here are decoded.
    if (!gvar_.Decode(uint16_t(glyph - 1), points, v, why, &NonZeroHere, &coords_) || v.Empty() ||
        v.tuples[0].touched.empty())
        return false;
    TInstanceScratch& scratch = InstanceScratch();
    std::vector<double>&xs = scratch.xs, &ys = scratch.ys;
    // The phantom points start at 0 and are not copied to `out`, so their movement is dropped
    // here. PhantomDeltas and Advance handle the metrics.
    xs.assign(points, 0);
    ys.assign(points, 0);
    for (size_t p = 0; p < base.points.size(); ++p) {
        xs[p] = base.points[p].x;
        ys[p] = base.points[p].y;
    }
    ApplySimpleDeltas(base, v, coords_, xs, ys);
    out.points = base.points;
    out.endPoints = base.endPoints;
    out.instructions.clear();
    for (size_t p = 0; p < base.points.size(); ++p) {
        out.points[p].x = xs[p];
        out.points[p].y = ys[p];
    }
    return true;
}

// Each component is one variation point. Deltas summed over tuples move only components placed by
// x/y offsets; components placed by matching points keep their arguments.
bool TGlyphInstancer::Composite(int glyph, const TGlyphCompositeData& base, TGlyphCompositeData& out) const {
    if (!active_ || glyph < 1 || glyph > gvar_.GlyphCount())
        return false;
    TGlyphVariations& v = scratch_;
    std::string why;
    const uint32_t points = uint32_t(base.components.size()) + 4;
    if (!gvar_.Decode(uint16_t(glyph - 1), points, v, why, &NonZeroHere, &coords_) || v.Empty() ||
        v.tuples[0].touched.empty())
        return false;
    out = base;
    std::vector<double> dx(base.components.size(), 0), dy(base.components.size(), 0);
    for (const TTupleVariation& t : v.tuples) {
        // Unused tuples left by the filtered decode have an empty touched list and are skipped.
        const double scalar = t.touched.empty() ? 0 : TupleScalar(t, coords_);
        if (scalar == 0)
            continue;
        for (size_t c = 0; c < base.components.size(); ++c) {
            dx[c] += scalar * t.dx[c];
            dy[c] += scalar * t.dy[c];
        }
    }
    for (size_t c = 0; c < base.components.size(); ++c) {
        TGlyphComponent& k = out.components[c];
        if (!k.argsAreXYValues)
            continue;
        // The moved offset is rounded and clamped to 16 bits, e.g. 100 plus a summed delta of 2.6
        // gives 103.
        k.dx = int16_t(std::clamp<long>(std::lround(k.dx + dx[c]), -32768, 32767));
        k.dy = int16_t(std::clamp<long>(std::lround(k.dy + dy[c]), -32768, 32767));
    }
    return true;
}

// Adds up the x deltas of the four phantom points, which follow the glyph's own points, over every
// tuple. This decode has no filter, so every tuple is read. `out` is zeroed first, so it is
// defined even on false.
bool TGlyphInstancer::PhantomDeltas(int glyph, double out[4]) const {
    for (int k = 0; k < 4; ++k)
        out[k] = 0;
    if (!active_ || glyph < 1 || glyph > gvar_.GlyphCount())
        return false;
    const uint32_t points = VariationPointCount(font_, glyph);
    TGlyphVariations v;
    std::string why;
    if (!gvar_.Decode(uint16_t(glyph - 1), points, v, why))
        return false;
    for (const TTupleVariation& t : v.tuples) {
        const double scalar = TupleScalar(t, coords_);
        if (scalar == 0)
            continue;
        for (int k = 0; k < 4; ++k)
            out[k] += scalar * t.dx[points - 4 + uint32_t(k)];
    }
    return true;
}

// Reads HVAR's version, a skipped field, the variation store offset and the advance mapping
// offset. It then follows the glyph to its delta row and sums each region's scalar times its
// delta.
bool HvarAdvanceDelta(ByteSpan hvar, uint32_t glyphId, const std::vector<double>& coords, double& delta) {
    delta = 0;
    Reader h(hvar);
    if (h.U16() != 1)
        return false;
    h.U16();
    const uint32_t storeAt = h.U32(), mapAt = h.U32();
    if (!h.Ok() || storeAt == 0)
        return false;
    // The advance mapping, or the glyph id itself as the inner index.
    uint32_t outer = 0, inner = glyphId;
    if (mapAt) {
        Reader m(hvar);
        m.Seek(mapAt);
        const uint8_t format = m.U8(), entryFormat = m.U8();
        // Mapping format 1 has a 32-bit entry count; other formats have 16 bits.
        const uint32_t count = format == 1 ? m.U32() : m.U16();
        // Bits 4-5 give the entry size minus one, and the low four bits the inner index width
        // minus one. E.g. 0x13 gives 2-byte entries with 4 inner bits, so entry 0x0125 gives outer
        // 18 and inner 5.
        const uint32_t size = ((entryFormat >> 4) & 3u) + 1u, innerBits = (entryFormat & 0xFu) + 1u;
        if (!m.Ok() || count == 0 || !m.NeedRecords(count, size))
            return false;
        // A glyph past the mapping uses its last entry.
        m.Skip(size_t(std::min(glyphId, count - 1)) * size);
        uint32_t entry = 0;
        for (uint32_t k = 0; k < size; ++k)
            entry = entry << 8 | m.U8();
        outer = entry >> innerBits;
        inner = entry & ((1u << innerBits) - 1u);
    }
    Reader st(hvar);
    st.Seek(storeAt);
    // The store header holds the format, the region list offset, the count of data sets and one
    // 32-bit offset per set.
    const uint16_t storeFormat = st.U16();
    const uint32_t regionsAt = st.U32();
    const uint16_t dataCount = st.U16();
    if (!st.Ok() || storeFormat != 1 || outer >= dataCount)
        return false;
    st.Skip(size_t(outer) * 4);
    const uint32_t dataAt = st.U32();
    Reader d(hvar);
    d.Seek(size_t(storeAt) + dataAt);
    const uint16_t itemCount = d.U16(), wordField = d.U16(), regionCount = d.U16();
    // With the high bit set, word deltas take 4 bytes and the others 2; without it, 2 and 1.
    const bool longWords = wordField & 0x8000;
    const uint16_t words = wordField & 0x7FFF;
    if (!d.Ok() || inner >= itemCount || words > regionCount)
        return false;
    std::vector<uint16_t> regions(regionCount);
    for (auto& r : regions)
        r = d.U16();
    // E.g. 2 word columns out of 5 regions, short form: 2*2 + 3*1 = 7 bytes per row.
    const size_t rowSize = size_t(words) * (longWords ? 4 : 2) + size_t(regionCount - words) * (longWords ? 2 : 1);
    if (!d.Skip(size_t(inner) * rowSize) || !d.Need(rowSize))
        return false;
    Reader rl(hvar);
    rl.Seek(size_t(storeAt) + regionsAt);
    const uint16_t axes = rl.U16(), regionTotal = rl.U16();
    // Each region stores start, peak and end per axis, 6 bytes per axis.
    if (!rl.Ok() || !rl.NeedRecords(uint64_t(regionTotal) * axes, 6))
        return false;
    const size_t regionsStart = rl.Pos();
    for (uint16_t k = 0; k < regionCount; ++k) {
        int32_t value = 0;
        if (k < words)
            value = longWords ? d.S32() : d.S16();
        else
            value = longWords ? d.S16() : d.S8();
        // Region indices past the list and zero deltas add nothing.
        if (regions[k] >= regionTotal || value == 0)
            continue;
        // The region's scalar, axis by axis, as for an intermediate tuple.
        TTupleVariation t;
        Reader a(hvar);
        a.Seek(regionsStart + size_t(regions[k]) * axes * 6);
        for (uint16_t x = 0; x < axes; ++x) {
            t.start.push_back(a.S16());
            t.peak.push_back(a.S16());
            t.end.push_back(a.S16());
        }
        delta += TupleScalar(t, coords) * value;
    }
    // A read past the data during the loop gives false, so the caller falls back to the phantom
    // points.
    return d.Ok();
}

// Returns the default advance unchanged when inactive or out of range.
double TGlyphInstancer::Advance(int glyph, double defaultAdvance) const {
    if (!active_ || glyph < 1 || glyph > gvar_.GlyphCount())
        return defaultAdvance;
    // HVAR first, as renderers read it; the phantom points otherwise.
    if (const TFTunknown* hvar = font_.FindRaw("HVAR")) {
        double delta = 0;
        if (HvarAdvanceDelta(hvar->data, uint32_t(glyph - 1), coords_, delta))
            return defaultAdvance + delta;
    }
    const uint32_t points = VariationPointCount(font_, glyph);
    TGlyphVariations v;
    std::string why;
    if (!gvar_.Decode(uint16_t(glyph - 1), points, v, why))
        return defaultAdvance;
    double d = 0;
    for (const TTupleVariation& t : v.tuples) {
        const double scalar = TupleScalar(t, coords_);
        // Only tuples that touch either of the first two phantom points count. Their x deltas'
        // difference is the change in advance width.
        if (scalar != 0 && t.touched[points - 3] | t.touched[points - 4])
            d += scalar * (t.dx[points - 3] - t.dx[points - 4]);
    }
    return defaultAdvance + d;
}

// The copy gets varied outlines, composite offsets and horizontal metrics. Glyph outlines are read
// from the copy, while deltas come from the source.
void MakeStaticInstance(TFTfont& copy, const TFTfont& source, const std::vector<double>& coords) {
    const TGlyphInstancer instance(source, coords);
    if (instance.Active() && copy.Glyf) {
        TGlyphSimpleData scratch, varied;
        TGlyphCompositeData placed;
        for (int g = 1; g <= copy.Glyf->Count(); ++g) {
            double phantom[4];
            const bool metrics = instance.PhantomDeltas(g, phantom);
            double xMin = 0;
            bool moved = false;
            if (copy.Glyf->Kind(g) == GlyphSimple) {
                const TGlyphSimpleData* base = copy.Glyf->Outline(g, scratch);
                if (base && instance.Simple(g, *base, varied)) {
                    TGlyphSimpleData* s = copy.Glyf->EditSimple(g);
                    s->points = varied.points;
                    moved = !s->points.empty();
                    if (moved) {
                        xMin = s->points[0].x;
                        for (const auto& p : s->points)
                            xMin = std::min(xMin, std::round(p.x));
                    }
                }
            } else if (const TGlyphCompositeData* c = copy.Glyf->Composite(g)) {
                if (instance.Composite(g, *c, placed))
                    copy.Glyf->Composite(g)->components = placed.components;
            }
            if (metrics && copy.Hmtx && size_t(g) <= copy.Hmtx->Count()) {
                const THmtxEntry e = copy.Hmtx->Get(g);
                // The advance is rounded and clamped to the unsigned 16-bit range.
                const long advance = std::clamp<long>(std::lround(instance.Advance(g, e.advanceWidth)), 0, 65535);
                const long lsb = moved ? std::lround(xMin - phantom[0]) : e.leftSideBearing;
                copy.Hmtx->Set(g, uint16_t(advance), int16_t(std::clamp<long>(lsb, -32768, 32767)));
            }
        }
    }
    // The variation tables are dropped even when the instancer was inactive. The copy then keeps
    // its default outlines.
    for (const char* tag : {"gvar", "fvar", "avar", "HVAR", "VVAR", "MVAR", "cvar"})
        copy.RemoveTableRecord(tag);
}

// Only gvar and the design space are checked, and problems are appended without stopping. A font
// without fvar adds nothing, since Read then leaves `why` empty.
void CheckVariationTables(const TFTfont& font, std::vector<std::string>& problems) {
    const TFTunknown* raw = font.FindRaw("gvar");
    if (raw) {
        TGvarTable table;
        std::string why;
        bool ok = table.Parse(raw->data, font.NumGlyphs(), why);
        if (ok && font.Glyf) {
            std::vector<uint32_t> counts(table.GlyphCount());
            // gvar entry g belongs to glyph g + 1, matching the glyph - 1 indexing used when
            // decoding.
            for (uint32_t g = 0; g < counts.size(); ++g)
                counts[g] = VariationPointCount(font, int(g + 1));
            ok = table.Validate(counts, why);
        }
        if (!ok)
            problems.push_back("gvar: " + why +
                               "; the glyph variations are kept as they are, and an edit that would leave them "
                               "wrong asks first");
    }
    TDesignSpace space;
    std::string why;
    space.Read(font, why);
    if (!why.empty())
        problems.push_back(why);
}

}  // namespace ovl
