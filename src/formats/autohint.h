// Autohinting through the ttfautohint library: a TrueType file image in, the
// same font with new instructions (fpgm, prep, cvt, gasp and every glyph's)
// out. The library may run on any thread; it touches no document.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

struct TAutohintOptions {
    int HintingRangeMin = 8;              // lowest size (ppem) with hint sets of its own, 2 or more
    int HintingRangeMax = 50;             // highest such size, HintingRangeMin or more
    int HintingLimit = 200;               // no hinting above this size; 0: no limit
    int IncreaseXHeight = 14;             // x height rounded up more often up to this size; 0: off
    std::string FallbackScript = "none";  // script of glyphs no script claims
    bool HintComposites = false;          // composites get hints of their own
    bool Symbol = false;                  // a font with no standard characters of any script
    // Strong stem widths (snapped to whole pixels) for each kind of
    // rendering; otherwise quantized.
    bool StrongGray = false;
    bool StrongGdi = true;
    bool StrongDirectWrite = false;
    bool operator==(const TAutohintOptions&) const = default;
};

// The scripts the library knows ("none" first), as tag and description.
struct TAutohintScript {
    std::string Tag, Description;
};
const std::vector<TAutohintScript>& AutohintScripts();

// The first rule the options break (for example "The hinting range maximum
// must not be below its minimum."); empty when they are sound.
std::string CheckAutohintOptions(const TAutohintOptions& options);

// Called as glyphs are hinted: glyph index done and glyph count; a true
// answer stops the run.
using TAutohintProgress = std::function<bool(long done, long total)>;

enum class TAutohintStatus { Done, Cancelled, Refused };

struct TAutohintResult {
    TAutohintStatus Status = TAutohintStatus::Refused;
    Bytes Font;           // the hinted font (Done)
    std::string Message;  // why the font was refused (Refused)
};

TAutohintResult AutohintFont(ByteSpan font, const TAutohintOptions& options, const TAutohintProgress& progress = {});

// The version of the library in use ("1.8.3").
std::string AutohintLibraryVersion();

}  // namespace ovl
