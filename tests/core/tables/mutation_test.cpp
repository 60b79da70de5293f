// Damaged copies of real tables: reading never crashes, and whatever a
// reader accepts its writer either encodes into a table that reads again or
// refuses with TFontWriteError.
#include <gtest/gtest.h>

#include <random>

#include "font/tables/cmap.h"
#include "font/tables/gasp.h"
#include "font/tables/kern.h"
#include "font/tables/name.h"
#include "font/tables/os_2.h"
#include "font/tables/post.h"
#include "sfnt_fixture.h"

namespace ovl {
namespace {

template <class Table>
Bytes WriteAny(const Table& t) {
    if constexpr (std::is_same_v<Table, TFTpost>)
        return t.Write(uint16_t(t.EntryCount()));
    else
        return t.Write();
}

template <class Table>
void Mutate(const Bytes& original, const std::string& what, std::mt19937& rng) {
    for (int round = 0; round < 150; ++round) {
        Bytes b = original;
        std::uniform_int_distribution<size_t> pos(0, b.size() - 1);
        const int edits = 1 + round % 8;
        for (int k = 0; k < edits; ++k)
            b[pos(rng)] = uint8_t(rng());
        if (round % 5 == 0)
            b.resize(pos(rng));  // cut short too
        Table t;
        std::vector<std::string> warnings;
        if (!t.Read(b, warnings)) {
            EXPECT_FALSE(warnings.empty()) << what << " round " << round;
            continue;
        }
        try {
            Bytes out = WriteAny(t);
            Table back;
            EXPECT_TRUE(back.Read(out, warnings)) << what << " round " << round;
        } catch (const TFontWriteError&) {
            // Refusing to encode is a valid outcome; crashing is not.
        }
    }
}

TEST(TableMutation, DamagedTablesNeverCrash) {
    auto fonts = test::RoundTripFonts();
    // RoundTripFonts has recorded what is missing.
    if (fonts.empty())
        return;
    std::mt19937 rng(20240611);  // fixed: failures must reproduce
    // Two fonts with different subtable formats and table versions.
    for (size_t i : {size_t(0), fonts.size() - 1}) {
        Bytes font = test::ReadFile(fonts[i]);
        const std::string name = fonts[i].filename().string();
        if (auto t = test::TableBytes(font, "cmap"))
            Mutate<TFTcmap>(*t, name + " cmap", rng);
        if (auto t = test::TableBytes(font, "name"))
            Mutate<TFTname>(*t, name + " name", rng);
        if (auto t = test::TableBytes(font, "post"))
            Mutate<TFTpost>(*t, name + " post", rng);
        if (auto t = test::TableBytes(font, "OS/2"))
            Mutate<TFTos_2>(*t, name + " OS/2", rng);
        if (auto t = test::TableBytes(font, "kern"))
            Mutate<TFTkern>(*t, name + " kern", rng);
        if (auto t = test::TableBytes(font, "gasp"))
            Mutate<TFTGasp>(*t, name + " gasp", rng);
    }
}

}  // namespace
}  // namespace ovl
