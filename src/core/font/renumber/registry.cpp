// The rows of the tables kept as bytes that follow a renumbering. Adding a
// table is one row here and the table's own file beside this one.
#include "font/renumber/renumber.h"

#include <array>

#include "font/otl/otl_layout.h"
#include "font/renumber/metrics_rows.h"
#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

constexpr std::array kRows = {
    TRawRenumberRow{MakeTag("GSUB"), otl::RenumberGSUB},
    TRawRenumberRow{MakeTag("GPOS"), otl::RenumberGPOS},
    TRawRenumberRow{MakeTag("GDEF"), otl::RenumberGDEF},
    TRawRenumberRow{MakeTag("BASE"), otl::RenumberBASE},
    TRawRenumberRow{MakeTag("MATH"), otl::RenumberMATH},
    TRawRenumberRow{MakeTag("JSTF"), otl::RenumberJSTF},
    TRawRenumberRow{MakeTag("hdmx"), renumber::Hdmx},
    TRawRenumberRow{MakeTag("LTSH"), renumber::LTSH},
    TRawRenumberRow{MakeTag("vmtx"), renumber::Vmtx},
    TRawRenumberRow{MakeTag("vhea"), renumber::Vhea},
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
