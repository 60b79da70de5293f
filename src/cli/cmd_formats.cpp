// export, autohint and dehint: a font written as a web font, hinted again
// or stripped of its hinting.
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "font/font.h"
#include "font/whole_font.h"
#include "formats/autohint.h"
#include "formats/webfont.h"

namespace ovl::cli {

namespace {

// Every font loaded here reports the document's messages on stderr through PrintMessages before it
// reads the file.
bool Load(TFTfont& font, const char* path) {
    PrintMessages(font);
    return font.LoadFromFile(path);
}

// The strong-stem list: "none" or any of gray, gdi, dw separated by commas.
bool ParseStrong(const char* text, TAutohintOptions& o) {
    o.StrongGray = o.StrongGdi = o.StrongDirectWrite = false;
    if (std::strcmp(text, "none") == 0)
        return true;
    std::string list(text);
    size_t at = 0;
    // The test is <= so an empty item at the end is still looked at. "gray," yields an empty item
    // after the comma and is refused, as is an empty text.
    while (at <= list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string item = list.substr(at, comma - at);
        if (item == "gray")
            o.StrongGray = true;
        else if (item == "gdi")
            o.StrongGdi = true;
        else if (item == "dw")
            o.StrongDirectWrite = true;
        else
            return false;
        at = comma + 1;
    }
    return true;
}

// libwoff2 reports its compression ratio on standard error; while it runs
// that goes to /dev/null, so the tool says only what it has to say.
class TQuietStderr {
public:
    // Flushes first so that text already buffered still reaches the real stderr. It then keeps a
    // duplicate of descriptor 2 and points 2 at /dev/null. If either descriptor cannot be opened,
    // stderr stays as it was.
    TQuietStderr() {
        std::fflush(stderr);
        Saved = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (Saved >= 0 && null >= 0)
            ::dup2(null, 2);
        if (null >= 0)
            ::close(null);
    }
    ~TQuietStderr() {
        // Anything buffered while silenced is flushed to /dev/null before the saved descriptor is
        // put back on 2 and closed.
        std::fflush(stderr);
        if (Saved >= 0) {
            ::dup2(Saved, 2);
            ::close(Saved);
        }
    }
    // Copying is deleted so that exactly one object restores and closes the saved descriptor.
    TQuietStderr(const TQuietStderr&) = delete;
    TQuietStderr& operator=(const TQuietStderr&) = delete;

private:
    int Saved = -1;
};

}  // namespace

int CmdExport(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovalin-tool export IN OUT.woff2|OUT.woff\n");
        return 2;
    }
    TWebFontFormat format;
    if (!WebFontFormatOf(argv[2], format)) {
        std::fprintf(stderr, "ovalin-tool: export: '%s' ends in neither .woff2 nor .woff\n", argv[2]);
        return 2;
    }
    TFTfont font;
    if (!Load(font, argv[1]))
        return 1;
    std::string error;
    bool exported = false;
    {
        // The block ends before the error is printed, so that message goes to the real stderr.
        TQuietStderr quiet;
        exported = ExportWebFont(font, format, argv[2], error);
    }
    if (!exported) {
        std::fprintf(stderr, "error: could not export %s as %s: %s\n", argv[1], WebFontFormatName(format),
                     error.c_str());
        return 1;
    }
    return 0;
}

// Options may come before, between or after the two paths. Each bad option or value exits 2 before
// the font is read.
int CmdAutohint(int argc, char** argv) {
    TAutohintOptions o;
    const char* paths[2] = {nullptr, nullptr};
    int npaths = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Parses the following argument as an integer in [lo, hi] and moves i past it. When there
        // is no following argument or the value is out of range, it returns false, and the loop
        // reports a bad value for the option.
        auto number = [&](int& out, long lo, long hi) {
            long v = 0;
            if (i + 1 >= argc || !ParseInt(argv[i + 1], lo, hi, v))
                return false;
            out = int(v);
            ++i;
            return true;
        };
        bool ok = true;
        if (std::strcmp(a, "--range-min") == 0)
            ok = number(o.HintingRangeMin, 0, 65535);
        else if (std::strcmp(a, "--range-max") == 0)
            ok = number(o.HintingRangeMax, 0, 65535);
        else if (std::strcmp(a, "--limit") == 0)
            ok = number(o.HintingLimit, 0, 65535);
        else if (std::strcmp(a, "--x-height") == 0)
            ok = number(o.IncreaseXHeight, 0, 65535);
        else if (std::strcmp(a, "--fallback-script") == 0 && i + 1 < argc)
            o.FallbackScript = argv[++i];
        else if (std::strcmp(a, "--strong") == 0 && i + 1 < argc)
            ok = ParseStrong(argv[++i], o);
        else if (std::strcmp(a, "--composites") == 0)
            o.HintComposites = true;
        else if (std::strcmp(a, "--symbol") == 0)
            o.Symbol = true;
        else if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(stderr, "ovalin-tool: autohint: unknown or incomplete option '%s'\n", a);
            return 2;
        } else if (npaths < 2)
            paths[npaths++] = a;
        else {
            std::fprintf(stderr, "ovalin-tool: autohint: extra argument '%s'\n", a);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "ovalin-tool: autohint: bad value for %s\n", a);
            return 2;
        }
    }
    if (npaths != 2) {
        std::fprintf(stderr, "usage: ovalin-tool autohint IN OUT [OPTIONS]\n");
        return 2;
    }
    // Rules that tie options to one another are left to CheckAutohintOptions. A non-empty result
    // is the rule that was broken.
    const std::string rule = CheckAutohintOptions(o);
    if (!rule.empty()) {
        std::fprintf(stderr, "ovalin-tool: autohint: %s\n", rule.c_str());
        return 2;
    }
    TFTfont font;
    if (!Load(font, paths[0]))
        return 1;
    Bytes image;
    std::string error;
    // The autohinter works on a complete file image, so the document is first built into the bytes
    // a save would write.
    if (!font.BuildSaveImage(image, error)) {
        std::fprintf(stderr, "error: could not write %s: %s\n", paths[0], error.c_str());
        return 1;
    }
    TAutohintResult r = AutohintFont(image, o);
    if (r.Status != TAutohintStatus::Done) {
        std::fprintf(stderr, "error: %s\n", r.Message.c_str());
        return 1;
    }
    // The hinted font goes through the document like every edit, so the
    // file is one the editor itself writes.
    const TGlyphSetResult taken = ReplaceFontContents(font, r.Font, "Autohint");
    // Only a refusal stops here; any other status goes on to save the document.
    if (taken.status == TGlyphSetStatus::Refused) {
        std::fprintf(stderr, "error: %s\n", taken.message.c_str());
        return 1;
    }
    return font.SaveToFile(paths[1]) ? 0 : 1;
}

int CmdDehint(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovalin-tool dehint IN OUT\n");
        return 2;
    }
    TFTfont font;
    if (!Load(font, argv[1]))
        return 1;
    const TGlyphSetResult r = RemoveHinting(font);
    // As with autohint, only a refusal prevents the file from being written.
    if (r.status == TGlyphSetStatus::Refused) {
        std::fprintf(stderr, "error: %s\n", r.message.c_str());
        return 1;
    }
    return font.SaveToFile(argv[2]) ? 0 : 1;
}

}  // namespace ovl::cli
