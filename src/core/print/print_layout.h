// Glyph sheets: where the cells of a printed page go for a point size, the
// texts that tell the user how many pages that makes, and the two ways back
// from a wanted number of cells per line or lines per page to a point size.
// All sizes are printer device pixels; plain arithmetic, nothing is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ovl {

class TFTfont;

// The printable area of the current printer.
struct TPrintPage {
    double Dpi = 0;  // horizontal pixels per inch
    int Width = 0;   // printable width and height in pixels
    int Height = 0;
    // A page without resolution or area cannot take a cell.
    bool Usable() const;
};

inline constexpr double kMinPrintPointSize = 18;
inline constexpr double kMaxPrintPointSize = 2048;

struct TPrintLayout {
    double PointSize = 0;
    int CaptionPt = 0;  // point size of the cell captions
    double Cell = 0;    // glyph size handed to glyph drawing
    int S = 0;          // side of a cell's glyph square
    int TextH = 0;      // height of a caption row
    int HeaderH = 0;    // height reserved for the page header
    int Across = 0;     // cells side by side on one line
    int Down = 0;       // lines of cells on one page
    int PerPage = 0;
    int Pages = 0;
    int Count = 0;
    bool PageUsable = false;

    bool Fits() const { return Across > 0 && Down > 0; }
};

// The layout of count glyphs at pt points. A page that is not usable, or
// sizes beyond what the arithmetic holds, give Across = Down = 0.
TPrintLayout ComputePrintLayout(const TPrintPage& page, double pt, int count);

// The four lines of the Print Options dialog.
struct TLayoutMessages {
    std::string Message;  // "12 glyphs fit on one page." or "Printing not allowed."
    std::string Total;
    std::string Line2;
    std::string Line3;
};
TLayoutMessages LayoutMessages(const TPrintLayout& layout);

// "s" for 2 or more, nothing for 0 and 1.
const char* Plural(long long n);

// The point size that makes `rows` cells fit side by side on a line, and
// the one that makes `columns` lines fit on a page (at least 18). 0 for a
// page that is not usable.
double RowsToPointSize(const TPrintPage& page, int rows);
double ColumnsToPointSize(const TPrintPage& page, int columns);

// The header line of each page.
std::string PrintHeader(const std::string& path, int count, double pt, int page, int pages);
// The job title the printer system shows.
std::string PrintJobTitle(const std::string& version, const std::string& fileName, bool selection);

// Where the i-th printed glyph (from 1) goes: its page (from 1), the cell's
// left x and, counted from the top of its page's first line, its line top.
struct TCellPlace {
    int Page = 1;
    int Column = 0;
    int Line = 0;
    int X = 0;
    long long RowY = 0;
};
TCellPlace CellPlace(const TPrintLayout& layout, int i);

// The caption of a cell: the name shortened from its end until at least 5
// pixels remain on each side; width measures a text. The loop ends at the
// empty name, which is returned when nothing fits. pad receives the left offset.
std::string FitCaption(const std::string& name, int cellSide, const std::function<int(const std::string&)>& width,
                       int* pad = nullptr);

// The PostScript name of a glyph (glyph id + 1), empty when the font has none.
std::string PrintGlyphName(const TFTfont& font, int glyph);

}  // namespace ovl
