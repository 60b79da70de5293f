/*
 * Runs the ttfautohint library over a TrueType file image and turns the outcome into a
 * TAutohintResult. AutohintFont first checks the options with CheckAutohintOptions, which needs
 * AutohintScripts to check the fallback script. It then calls the library with a progress adapter
 * and maps the library's error code to a status and a message through Reason. AutohintScripts
 * builds its list on the first call and returns the same vector after that.
 */
#include "autohint.h"

#include <ttfautohint.h>
#include <cstdlib>
#include <cstring>

namespace ovl {

namespace {

// Carries the caller's progress function to the C callback through the library's void pointer. It
// points at AutohintFont's parameter, so it is valid only during that call.
struct TProgressData {
    const TAutohintProgress* Progress;
};

// Returning 1 asks the library to stop, and AutohintFont then sees TA_Err_Canceled. An empty
// function or a negative glyph index returns 0, so hinting goes on. The last two counts are
// ignored.
int OnProgress(long current, long total, long, long, void* data) {
    const auto* p = static_cast<TProgressData*>(data);
    if (!p->Progress || !*p->Progress || current < 0)
        return 0;
    return (*p->Progress)(current, total) ? 1 : 0;
}

// The library's reasons, said the way the program says things.
std::string Reason(TA_Error error, const char* libraryText) {
    switch (error) {
    case TA_Err_Missing_Legal_Permission:
        return "The font's licence (the fsType field of its OS/2 table) does not allow it to be changed.";
    case TA_Err_Missing_Glyph:
        return "The font has no glyph for any standard character of the scripts the hinter knows (such as 'o' "
               "for Latin). Hint it as a symbol font.";
    case TA_Err_Missing_Unicode_CMap: return "The font has no Unicode character map (cmap), which the hinter needs.";
    case TA_Err_Missing_Symbol_CMap:
        return "The font has no symbol character map (cmap), which the hinter needs for a symbol font.";
    case TA_Err_Already_Processed:
        return "The font was already hinted this way with composite glyphs hinted on their own; remove its "
               "hinting first.";
    case TA_Err_Invalid_Font_Type: return "The hinter takes fonts with TrueType outlines only.";
    case TA_Err_Hinter_Overflow: return "The font is too large for the hinter.";
    default: break;
    }
    // Errors without a sentence of their own use the library's text. When that text is null or
    // empty, the bare code is used instead, for example "error 25".
    std::string text = libraryText && *libraryText ? libraryText : "error " + std::to_string(error);
    return "The hinter refused the font: " + text + ".";
}

}  // namespace

const std::vector<TAutohintScript>& AutohintScripts() {
    static const std::vector<TAutohintScript> scripts = [] {
        std::vector<TAutohintScript> list;
// Each SCRIPT entry in the library's header adds one element. Its first argument, spelled as a
// string, becomes the tag, and its fourth becomes the description.
#define SCRIPT(s, S, d, h, H, ss) list.push_back({#s, d});
#include <ttfautohint-scripts.h>
#undef SCRIPT
        // "none" leads the list: it is the default.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].Tag == "none") {
                // Copied before the erase, because erasing invalidates list[i].
                TAutohintScript none = list[i];
                list.erase(list.begin() + long(i));
                list.insert(list.begin(), none);
                break;
            }
        return list;
    }();
    return scripts;
}

std::string CheckAutohintOptions(const TAutohintOptions& o) {
    // Checks run in order, and only the first broken rule is reported. The defaults 8, 50 and 200
    // all pass. A limit of 40 with a maximum of 50 fails the third check, while a limit of 0 skips
    // that check.
    if (o.HintingRangeMin < 2)
        return "The hinting range minimum must be 2 or more.";
    if (o.HintingRangeMax < o.HintingRangeMin)
        return "The hinting range maximum must not be below its minimum.";
    if (o.HintingLimit != 0 && o.HintingLimit < o.HintingRangeMax)
        return "The hinting limit must be 0 (none) or not below the hinting range maximum.";
    if (o.HintingRangeMax > 0xFFFF || o.HintingLimit > 0xFFFF)
        return "Sizes above 65535 ppem cannot be hinted.";
    if (o.IncreaseXHeight != 0 && (o.IncreaseXHeight < 6 || o.IncreaseXHeight > 0xFFFF))
        return "The x-height increase limit must be 0 (off) or a size of 6 ppem or more.";
    // The fallback script must match a listed tag exactly, so an empty or misspelled name is
    // refused.
    bool known = false;
    for (const auto& s : AutohintScripts())
        known = known || s.Tag == o.FallbackScript;
    if (!known)
        return "The hinter knows no script \"" + o.FallbackScript + "\".";
    return {};
}

TAutohintResult AutohintFont(ByteSpan font, const TAutohintOptions& o, const TAutohintProgress& progress) {
    TAutohintResult result;
    result.Message = CheckAutohintOptions(o);
    if (!result.Message.empty())
        return result;
    char* out = nullptr;
    size_t outLength = 0;
    const unsigned char* errorText = nullptr;
    TProgressData data{&progress};
    auto mode = [](bool strong) { return strong ? TA_STEM_WIDTH_MODE_STRONG : TA_STEM_WIDTH_MODE_QUANTIZED; };
    // The first string names the arguments that follow, in order, and the library reads them in
    // that order. Adding or moving an option means changing both the string and the arguments. The
    // output buffer is allocated with the std::malloc passed here, which is why it is released
    // with std::free below.
    const TA_Error error = TTF_autohint(
        "alloc-func, free-func, in-buffer, in-buffer-len, out-buffer, out-buffer-len, error-string, "
        "progress-callback, progress-callback-data, hinting-range-min, hinting-range-max, hinting-limit, "
        "increase-x-height, fallback-script, hint-composites, symbol, gray-stem-width-mode, "
        "gdi-cleartype-stem-width-mode, dw-cleartype-stem-width-mode",
        std::malloc, std::free, reinterpret_cast<const char*>(font.data()), font.size(), &out, &outLength, &errorText,
        OnProgress, &data, o.HintingRangeMin, o.HintingRangeMax, o.HintingLimit, o.IncreaseXHeight,
        o.FallbackScript.c_str(), int(o.HintComposites), int(o.Symbol), mode(o.StrongGray), mode(o.StrongGdi),
        mode(o.StrongDirectWrite));
    // Status stays Refused unless one of the branches below sets it. A cancelled run also clears
    // the message.
    if (error == TA_Err_Canceled) {
        result.Status = TAutohintStatus::Cancelled;
        result.Message.clear();
    } else if (error) {
        result.Message = Reason(error, reinterpret_cast<const char*>(errorText));
    } else {
        result.Status = TAutohintStatus::Done;
        result.Font.assign(reinterpret_cast<const uint8_t*>(out), reinterpret_cast<const uint8_t*>(out) + outLength);
    }
    // Runs on every path. out stays null when nothing was produced, and freeing null does nothing.
    std::free(out);
    return result;
}

std::string AutohintLibraryVersion() {
    // A null version string becomes an empty one.
    const char* v = TTF_autohint_version_string();
    return v ? v : "";
}

}  // namespace ovl
