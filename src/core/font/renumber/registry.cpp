// The rows of the tables kept as bytes that follow a renumbering. Adding a
// table is one row here and the table's own file beside this one.
#include "font/renumber/renumber.h"

#include <array>

#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

const std::array kRows = {
    TRawRenumberRow{MakeTag("gvar"), RenumberGvar},
    TRawRenumberRow{MakeTag("HVAR"), RenumberHvar},
    TRawRenumberRow{MakeTag("VVAR"), RenumberVvar},
    TRawRenumberRow{MakeTag("VORG"), RenumberVorg},
    TRawRenumberRow{MakeTag("COLR"), RenumberColr},
    TRawRenumberRow{MakeTag("sbix"), RenumberSbix},
    TRawRenumberRow{MakeTag("CBLC"), RenumberBitmapLocations},
    TRawRenumberRow{MakeTag("EBLC"), RenumberBitmapLocations},
    TRawRenumberRow{MakeTag("SVG "), RenumberSvg},
};

}  // namespace

std::span<const TRawRenumberRow> RawRenumberRows() { return kRows; }

const TRawRenumberRow* FindRawRenumberRow(Tag tag) {
    for (const TRawRenumberRow& r : kRows)
        if (r.tag == tag)
            return &r;
    return nullptr;
}

}  // namespace ovl
