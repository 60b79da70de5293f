// Helpers for table tests: find a table's bytes in a font file without the
// document, list the real fonts the round-trip tests run over, and build
// small big-endian fixtures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../needs.h"
#include "font/binary.h"

namespace ovl::test {

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of the first directory record with this tag, nullopt when the
// font has none or the record points outside the file.
inline std::optional<Bytes> TableBytes(const Bytes& font, const char (&tag)[5]) {
    Reader r(font);
    r.U32();
    uint16_t numTables = r.U16();
    r.Skip(6);
    if (!r.NeedRecords(numTables, 16))
        return std::nullopt;
    for (uint16_t i = 0; i < numTables; ++i) {
        ByteSpan t = r.Take(4);
        r.U32();
        uint32_t offset = r.U32();
        uint32_t length = r.U32();
        if (std::string(t.begin(), t.end()) != tag)
            continue;
        ByteSpan span;
        if (!r.Sub(offset, length, span))
            return std::nullopt;
        return Bytes(span.begin(), span.end());
    }
    return std::nullopt;
}

// Every .ttf of the two font families the round-trip tests cover. A family
// that is not installed is recorded as missing on the running test (see
// Missing) and the others are still listed.
inline std::vector<std::filesystem::path> RoundTripFonts() {
    std::vector<std::filesystem::path> fonts;
    const std::pair<const char*, const char*> families[] = {
        {"/usr/share/fonts/truetype/dejavu", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/freefont", "fonts-freefont-ttf"}};
    for (const auto& [dir, package] : families) {
        std::error_code ec;
        const std::size_t before = fonts.size();
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            if (e.path().extension() == ".ttf")
                fonts.push_back(e.path());
        }
        if (fonts.size() == before)
            Missing(std::string("The font folder ") + dir, package);
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

// A fixture written field by field: W{}.u16(1).u32(2).bytes()
struct W {
    Writer w;
    W& u8(uint8_t v) {
        w.U8(v);
        return *this;
    }
    W& u16(uint16_t v) {
        w.U16(v);
        return *this;
    }
    W& s16(int16_t v) {
        w.S16(v);
        return *this;
    }
    W& u32(uint32_t v) {
        w.U32(v);
        return *this;
    }
    W& u24(uint32_t v) {
        w.U8(uint8_t(v >> 16));
        w.U16(uint16_t(v));
        return *this;
    }
    W& u16s(std::initializer_list<uint16_t> vs) {
        for (uint16_t v : vs)
            w.U16(v);
        return *this;
    }
    W& raw(const std::string& s) {
        for (char c : s)
            w.U8(uint8_t(c));
        return *this;
    }
    W& zeros(size_t n) {
        w.Zeros(n);
        return *this;
    }
    W& append(const Bytes& b) {
        w.Append(b);
        return *this;
    }
    size_t size() const { return w.Size(); }
    Bytes bytes() const { return w.Data(); }
};

inline uint16_t BE16(const Bytes& b, size_t at) { return uint16_t(b.at(at) << 8 | b.at(at + 1)); }
inline uint32_t BE32(const Bytes& b, size_t at) { return uint32_t(BE16(b, at)) << 16 | BE16(b, at + 2); }

}  // namespace ovl::test
