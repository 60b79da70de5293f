/*
 * Turns a printer page and a point size into a grid of square glyph cells, and back.
 * ComputePrintLayout derives every size in a TPrintLayout from the page's dpi and the point size.
 * LayoutMessages and CellPlace read that layout, each with its own outcome when Fits() is false.
 * RowsToPointSize and ColumnsToPointSize find a size by calling ComputePrintLayout over and over.
 * The rest builds texts: the page header, the job title, a shortened cell caption and a glyph's
 * post name.
 */
#include "print/print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "font/datatypes.h"
#include "font/font.h"
#include "font/tables/post.h"

namespace ovl {

namespace {

// Larger values are not a page any printer reports; they keep every product
// below within int.
constexpr double kMaxDpi = 100000;
constexpr int kMaxPagePixels = 1 << 24;

int RoundToInt(double v) { return static_cast<int>(RoundHalfEven(v)); }

// div as integer division truncating towards zero, for a positive divisor.
int Div(long long a, long long b) { return static_cast<int>(a / b); }

std::string Num(long long n) { return std::to_string(n); }

}  // namespace

bool TPrintPage::Usable() const {
    return std::isfinite(Dpi) && Dpi >= 1 && Dpi <= kMaxDpi && Width > 0 && Height > 0 && Width <= kMaxPagePixels &&
           Height <= kMaxPagePixels;
}

const char* Plural(long long n) { return n >= 2 ? "s" : ""; }

// At 600 dpi and 72 pt on a 4800 x 6600 page with 100 glyphs: CaptionPt 15, Cell 428.57, S 857,
// TextH 150, HeaderH 240, Across 4800 / 857 = 5, Down 6360 / 1007 = 6, PerPage 30, Pages 99 / 30 +
// 1 = 4.
TPrintLayout ComputePrintLayout(const TPrintPage& page, double pt, int count) {
    TPrintLayout l;
    l.PointSize = pt;
    l.Count = count;
    l.PageUsable = page.Usable();
    // Refused input leaves Across and Down at 0, so Fits() is false; PointSize, Count and
    // PageUsable are already set by then.
    if (!l.PageUsable || !std::isfinite(pt) || pt <= 0 || pt > 1e6)
        return l;
    const double dpi = page.Dpi;
    l.CaptionPt = std::min(RoundToInt(pt / 5) + 1, 16);
    l.Cell = dpi * pt / 72 / 1.4;
    const double s = RoundHalfEven(2 * l.Cell);
    if (!(s >= 1 && s <= double(std::numeric_limits<int>::max() / 4)))
        return l;
    l.S = int(s);
    l.TextH = std::abs(RoundToInt(l.CaptionPt * dpi / 72 * 1.2));
    l.HeaderH = std::abs(RoundToInt(12 * dpi / 72 * 1.2)) * 2;
    l.Across = Div(page.Width, l.S);
    // A header taller than the page gives a negative quotient, which max turns into Down = 0.
    l.Down = std::max(0, Div((long long)page.Height - l.HeaderH, (long long)l.TextH + l.S));
    l.PerPage = l.Across * l.Down;
    if (l.Fits())
        l.Pages = Div((long long)count - 1, l.PerPage) + 1;
    return l;
}

TLayoutMessages LayoutMessages(const TPrintLayout& l) {
    TLayoutMessages m;
    if (!l.PageUsable) {
        m.Message = "Printing not allowed.";
        return m;
    }
    if (!l.Fits()) {
        m.Total = "Glyph exceeds page.";
        m.Message = "Printing not allowed.";
        return m;
    }
    const long long per = l.PerPage, count = l.Count;
    m.Message = Num(per) + " glyph" + Plural(per) + " fit on one page.";
    // With 30 per page, 100 glyphs give full 3 and rest 10, so all three lines are filled. 60 give
    // full 1 and rest 0, so Line2 reads "2 pages with each 30 glyphs.". 30 give full 0 and only "1
    // page with 30 glyphs.".
    const long long full = (count - 1) / per, rest = count % per;
    if (full == 0) {
        m.Total = "1 page with " + Num(count) + " glyph" + Plural(count) + ".";
    } else if (rest > 0) {
        m.Total = Num(full + 1) + " page" + Plural(full + 1) + ".";
        m.Line2 = Num(full) + " page" + Plural(full) + " with each " + Num(per) + " glyph" + Plural(per) + ".";
        m.Line3 = "1 page with " + Num(rest) + " glyph" + Plural(rest) + ".";
    } else {
        m.Total = Num(full + 1) + " page" + Plural(full + 1) + ".";
        m.Line2 = Num(full + 1) + " page" + Plural(full + 1) + " with each " + Num(per) + " glyph" + Plural(per) + ".";
    }
    return m;
}

double RowsToPointSize(const TPrintPage& page, int rows) {
    if (!page.Usable() || rows < 1)
        return 0;
    const double n = rows - 1;
    // 100.8 is 72 * 1.4 from the Cell formula, so factor / k is the size whose S is about Width /
    // k pixels.
    const double factor = page.Width * 100.8 / (2 * page.Dpi);
    double k = n, pt = 0;
    // k climbs from rows - 1 in thousandths until Across reaches rows, and the result is then
    // shrunk a little by using k + 0.01. At 600 dpi and width 4800, factor is 403.2; 5 rows stop
    // at k ≈ 4.998 and return about 80.5 points.
    do {
        k += 0.001;
        pt = factor / k;
    } while (ComputePrintLayout(page, pt, 1).Across < n + 1 && pt >= kMinPrintPointSize);
    return factor / (k + 0.01);
}

double ColumnsToPointSize(const TPrintPage& page, int columns) {
    if (!page.Usable() || columns < 1)
        return 0;
    const int n = columns - 1;
    // The width sets the size here too, as the cells are square.
    const double factor = page.Width * 100.8 / (2 * page.Dpi);
    // n / 2 divides ints, so 4 columns start k at 1.0. Down is tested, but the size still comes
    // from the page width.
    double k = n / 2, pt = 0;
    do {
        k += 0.001;
        pt = factor / k;
    } while (ComputePrintLayout(page, pt, 1).Down < n + 1 && pt >= kMinPrintPointSize);
    return pt < kMinPrintPointSize ? kMinPrintPointSize : pt;
}

std::string PrintHeader(const std::string& path, int count, double pt, int page, int pages) {
    return path + ",  " + Num(count) + " glyphs,   pointsize:" + Num((long long)RoundHalfEven(pt)) + ",  page " +
           Num(page) + "/" + Num(pages);
}

std::string PrintJobTitle(const std::string& version, const std::string& fileName, bool selection) {
    return "OVL v" + version + " - " + fileName + (selection ? " (S)" : " (A)");
}

TCellPlace CellPlace(const TPrintLayout& l, int i) {
    TCellPlace p;
    if (!l.Fits() || i < 1)
        return p;
    p.Column = (i - 1) % l.Across;
    p.Line = (i - 1) / l.Across;
    p.Page = (i - 1) / l.PerPage + 1;
    p.X = p.Column * l.S + 1;
    p.RowY = (long long)p.Line * (l.S + l.TextH);
    return p;
}

std::string FitCaption(const std::string& name, int cellSide, const std::function<int(const std::string&)>& width,
                       int* pad) {
    std::string text = name;
    int p = (cellSide - width(text)) / 2;
    while (p < 5 && !text.empty()) {
        // A whole character at a time: never half of a UTF-8 sequence.
        const auto last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // A continuation byte was removed, so the rest of that sequence and its lead byte go too;
        // a two-byte character loses both bytes.
        if ((last & 0xC0) == 0x80) {
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
                text.pop_back();
            if (!text.empty())
                text.pop_back();
        }
        p = (cellSide - width(text)) / 2;
    }
    if (pad)
        *pad = p;
    return text;
}

std::string PrintGlyphName(const TFTfont& font, int glyph) {
    const TFTpost* post = font.Post.get();
    if (!post || glyph < 1)
        return {};
    // Glyph numbers beyond uint16, and post formats other than 1 and 2, give an empty name.
    if (post->format == TFTpost::kFormat2) {
        TNameFormat2 entry;
        if (glyph <= 65535 && post->GetName(uint16_t(glyph), entry))
            return entry.name;
        return {};
    }
    if (post->format == TFTpost::kFormat1 && glyph <= int(StandardMacGlyphNames.size()))
        return StandardMacGlyphNames[size_t(glyph - 1)];
    return {};
}

}  // namespace ovl
