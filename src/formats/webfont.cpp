/*
 * Wraps a TrueType file image as a web font. For WOFF, ReadDirectory reads and checks the table
 * directory. EncodeWoff then compresses each table with zlib behind a zero-filled header and
 * directory, and patches those in once all offsets and lengths are known. WOFF2 is handed to the
 * woff2 library. EncodeWebFont picks one by format, and ExportWebFont builds the save image from a
 * document, encodes it and writes the file.
 */
#include "webfont.h"

#include <woff2/encode.h>
#include <zlib.h>
#include <algorithm>
#include <cctype>

#include "font/font.h"

namespace ovl {

namespace {

struct TSfntTable {
    uint32_t tag, checkSum, offset, length;
};

// The table directory of a TrueType file image, checked against its size.
bool ReadDirectory(ByteSpan sfnt, uint32_t& flavor, std::vector<TSfntTable>& tables, std::string& error) {
    // The header starts with a 32-bit flavor and a 16-bit table count, and Seek(12) skips the rest
    // to the first 16-byte directory entry. The loop stops once the reader fails. That failure, or
    // a count of zero, is reported as an incomplete directory.
    Reader r(sfnt);
    flavor = r.U32();
    const uint16_t n = r.U16();
    r.Seek(12);
    for (uint16_t i = 0; i < n && r.Ok(); ++i) {
        TSfntTable t{r.U32(), r.U32(), r.U32(), r.U32()};
        // Written as length > size - offset so that offset + length cannot overflow 32 bits. An
        // offset equal to the size with length 0 is accepted.
        if (t.offset > sfnt.size() || t.length > sfnt.size() - t.offset) {
            error = "table '" + TagToString(t.tag) + "' lies beyond the end of the font";
            return false;
        }
        tables.push_back(t);
    }
    if (!r.Ok() || tables.empty()) {
        error = "the font's table directory is incomplete";
        return false;
    }
    // WOFF lists its entries in ascending tag order, whatever order the source used.
    std::sort(tables.begin(), tables.end(), [](const TSfntTable& a, const TSfntTable& b) { return a.tag < b.tag; });
    return true;
}

}  // namespace

bool WebFontFormatOf(const std::string& path, TWebFontFormat& format) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "woff")
        format = TWebFontFormat::Woff;
    else if (ext == "woff2")
        format = TWebFontFormat::Woff2;
    else
        return false;
    return true;
}

const char* WebFontFormatName(TWebFontFormat format) { return format == TWebFontFormat::Woff ? "WOFF" : "WOFF2"; }

bool EncodeWoff(ByteSpan sfnt, Bytes& out, std::string& error) {
    uint32_t flavor = 0;
    std::vector<TSfntTable> tables;
    if (!ReadDirectory(sfnt, flavor, tables, error))
        return false;
    const size_t n = tables.size();
    // This is the size of the unwrapped font: the header, 16 bytes per entry, and each table
    // padded to 4 bytes. Two tables of 5 and 8 bytes give 12 + 32 + 8 + 8 = 60.
    uint64_t sfntSize = 12 + 16 * uint64_t(n);
    for (const auto& t : tables)
        sfntSize += (uint64_t(t.length) + 3) & ~uint64_t(3);
    Writer w;
    // Reserves the 44-byte header and a 20-byte entry per table, which the patches below fill in.
    // Fields never patched, such as the metadata and private-data offsets, stay zero.
    w.Zeros(44 + 20 * n);
    std::vector<uint32_t> offsets(n), compLengths(n);
    for (size_t i = 0; i < n; ++i) {
        const ByteSpan data = sfnt.subspan(tables[i].offset, tables[i].length);
        offsets[i] = uint32_t(w.Size());
        uLongf size = compressBound(uLong(data.size()));
        Bytes packed(size);
        const bool ok = compress2(packed.data(), &size, data.data(), uLong(data.size()), Z_BEST_COMPRESSION) == Z_OK;
        // A table that does not get smaller is stored as it is.
        if (ok && size < data.size()) {
            packed.resize(size);
            w.Append(packed);
        } else {
            w.Append(data);
        }
        // The stored length excludes the padding added next. The padding makes each table's data
        // start on a 4-byte boundary.
        compLengths[i] = uint32_t(w.Size() - offsets[i]);
        w.PadTo4();
    }
    // Both sizes go into 32-bit fields.
    if (w.Size() > 0xFFFFFFFFull || sfntSize > 0xFFFFFFFFull) {
        error = "the font is too large for WOFF";
        return false;
    }
    w.PatchU32(0, MakeTag("wOFF"));
    w.PatchU32(4, flavor);
    w.PatchU32(8, uint32_t(w.Size()));
    w.PatchU16(12, uint16_t(n));
    w.PatchU32(16, uint32_t(sfntSize));
    // majorVersion 1, minorVersion 0: the font's own version is in head.
    w.PatchU16(20, 1);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = 44 + 20 * i;
        w.PatchU32(at, tables[i].tag);
        w.PatchU32(at + 4, offsets[i]);
        w.PatchU32(at + 8, compLengths[i]);
        w.PatchU32(at + 12, tables[i].length);
        w.PatchU32(at + 16, tables[i].checkSum);
    }
    out = w.Take();
    return true;
}

bool EncodeWoff2(ByteSpan sfnt, Bytes& out, std::string& error) {
    // The buffer is sized for the worst case. The encoder reports the real length through size,
    // and the resize keeps only that much.
    size_t size = woff2::MaxWOFF2CompressedSize(sfnt.data(), sfnt.size());
    out.assign(size, 0);
    if (!woff2::ConvertTTFToWOFF2(sfnt.data(), sfnt.size(), out.data(), &size)) {
        out.clear();
        error = "the WOFF2 encoder could not convert the font";
        return false;
    }
    out.resize(size);
    return true;
}

bool EncodeWebFont(ByteSpan sfnt, TWebFontFormat format, Bytes& out, std::string& error) {
    return format == TWebFontFormat::Woff ? EncodeWoff(sfnt, out, error) : EncodeWoff2(sfnt, out, error);
}

bool ExportWebFont(TFTfont& font, TWebFontFormat format, const std::string& path, std::string& error) {
    Bytes sfnt, web;
    // Whatever BuildSaveImage does to Modified is undone, so exporting leaves the document's state
    // as it was.
    const bool modified = font.Modified;
    const bool built = font.BuildSaveImage(sfnt, error);
    font.Modified = modified;
    if (!built || !EncodeWebFont(sfnt, format, web, error))
        return false;
    return WriteFileAtomically(path, web, error);
}

}  // namespace ovl
