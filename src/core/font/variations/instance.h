// The design space of a variable font (fvar axes and named instances, avar
// maps) and the drawing of one instance: a location's tuple scalars applied
// to a glyph's deltas, untouched points inferred as the OpenType gvar
// interpolation infers them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"
#include "font/datatypes.h"
#include "font/glyf.h"
#include "font/variations/gvar.h"

namespace ovl {

class TFTfont;

struct TVariationAxis {
    Tag tag = 0;
    double minValue = 0, defaultValue = 0, maxValue = 0;
    uint16_t flags = 0;
    uint16_t nameID = 0;
};

struct TNamedInstance {
    uint16_t subfamilyNameID = 0;
    uint16_t postScriptNameID = 0xFFFF;
    std::vector<double> coordinates;  // user values, one per axis
};

// fvar and avar of a font, read from its raw tables.
class TDesignSpace {
public:
    // False when the font has no fvar; `why` is set when it has one that
    // cannot be read.
    bool Read(const TFTfont& font, std::string& why);
    bool Empty() const { return Axes.empty(); }

    std::vector<TVariationAxis> Axes;
    std::vector<TNamedInstance> Instances;
    // avar: per axis, (from, to) pairs in normalised values; empty when none.
    std::vector<std::vector<std::pair<double, double>>> Maps;

    // User values (one per axis; missing ones at their defaults) to
    // normalised coordinates, avar applied.
    std::vector<double> Normalize(const std::vector<double>& user) const;
    std::vector<double> Defaults() const;
    // The index of an axis by tag; -1 when none.
    int AxisIndex(Tag tag) const;
    // "wght=700,wdth=75" to user values (axes not named at their defaults);
    // false with `why` for an unknown tag or a value that is not a number.
    bool ParseSettings(const std::string& text, std::vector<double>& user, std::string& why) const;
};

// The scalar of a tuple at normalised coordinates.
double TupleScalar(const TTupleVariation& t, const std::vector<double>& coords);

// Adds the deltas of `v` at `coords` to the points of a simple glyph (xs, ys
// hold its points then its four phantom points, as doubles).
void ApplySimpleDeltas(const TGlyphSimpleData& s, const TGlyphVariations& v, const std::vector<double>& coords,
                       std::vector<double>& xs, std::vector<double>& ys);
// The deltas an untouched point would get in one tuple: every point of the
// glyph's contours whose `touched` entry is 0 is inferred from its touched
// neighbours on its contour (nothing when its contour has none).
void InferUntouched(const TGlyphSimpleData& s, const std::vector<uint8_t>& touched, const std::vector<double>& dx,
                    const std::vector<double>& dy, std::vector<double>& outX, std::vector<double>& outY);

// One instance of a font, for drawing: the font's gvar read once, each
// glyph's tuples decoded when asked for. Holds views into the font's
// tables: use it while the font does not change.
class TGlyphInstancer {
public:
    // `coords` are normalised; an instancer of a font without (readable)
    // gvar, or at the default location, gives every glyph as it is.
    TGlyphInstancer(const TFTfont& font, std::vector<double> coords);
    bool Active() const { return active_; }
    const std::vector<double>& Coords() const { return coords_; }

    // The instance of a simple glyph (glyph number from 1) into `out`;
    // false when the glyph has no variations here (use `base` as it is).
    bool Simple(int glyph, const TGlyphSimpleData& base, TGlyphSimpleData& out) const;
    // The instance's component offsets of a composite glyph.
    bool Composite(int glyph, const TGlyphCompositeData& base, TGlyphCompositeData& out) const;
    // The advance width of a glyph at this instance: from HVAR when the
    // font has one, from its phantom points otherwise.
    double Advance(int glyph, double defaultAdvance) const;
    // The x deltas of the glyph's four phantom points at this instance.
    bool PhantomDeltas(int glyph, double out[4]) const;

private:
    const TFTfont& font_;
    std::vector<double> coords_;
    TGvarTable gvar_;
    bool active_ = false;
    mutable TGlyphVariations scratch_;  // one glyph's tuples, reused glyph after glyph
};

// The advance delta of a glyph id in an HVAR table at normalised
// coordinates; false when the table cannot be read there.
bool HvarAdvanceDelta(ByteSpan hvar, uint32_t glyphId, const std::vector<double>& coords, double& delta);

// Parses the font's gvar; false when it has none or it is damaged.
bool ReadGvar(const TFTfont& font, TGvarTable& out, std::string* why = nullptr);
// The number of points gvar counts for a glyph (number from 1), phantom
// points included.
uint32_t VariationPointCount(const TFTfont& font, int glyph);

// Turns `copy` (an image of `source` read back) into the static font of one
// instance of `source`: outlines, component offsets and advances at
// `coords`, the variation tables removed.
void MakeStaticInstance(TFTfont& copy, const TFTfont& source, const std::vector<double>& coords);

// The problems of a font's variation tables found when it is read: a gvar
// whose header, offsets or glyph data are damaged, an fvar or avar that
// cannot be read. The tables stay as they are.
void CheckVariationTables(const TFTfont& font, std::vector<std::string>& problems);

}  // namespace ovl
