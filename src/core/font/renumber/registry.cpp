// The rows of the tables kept as bytes that follow a renumbering. Adding a
// table is one row here and the table's own file beside this one.
#include "font/renumber/renumber.h"

#include <array>

#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

constexpr std::array<TRawRenumberRow, 9> kRows = {{
    {MakeTag("gvar"), RenumberGvar},
    {MakeTag("HVAR"), RenumberHvar},
    {MakeTag("VVAR"), RenumberVvar},
    {MakeTag("VORG"), RenumberVorg},
    {MakeTag("COLR"), RenumberColr},
    {MakeTag("sbix"), RenumberSbix},
    {MakeTag("CBLC"), RenumberBitmapLocations},
    {MakeTag("EBLC"), RenumberBitmapLocations},
    {MakeTag("SVG "), RenumberSvg},
}};

// A row left out of a longer array would be a null function.
static_assert([] {
    for (const TRawRenumberRow& r : kRows)
        if (r.renumber == nullptr || r.tag == 0)
            return false;
    return true;
}());

}  // namespace

std::span<const TRawRenumberRow> RawRenumberRows() { return kRows; }

const TRawRenumberRow* FindRawRenumberRow(Tag tag) {
    for (const TRawRenumberRow& r : kRows)
        if (r.tag == tag)
            return &r;
    return nullptr;
}

}  // namespace ovl
