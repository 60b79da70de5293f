// TFTfont: the in-memory model of one TrueType font. Reads a font file or an
// image in memory into table objects, keeps every table it does not parse
// byte for byte, recomputes derived values and writes a complete file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "font/binary.h"
#include "font/datatypes.h"
#include "font/glyf.h"
#include "font/tables/cmap.h"
#include "font/tables/gasp.h"
#include "font/tables/kern.h"
#include "font/tables/name.h"
#include "font/tables/os_2.h"
#include "font/tables/post.h"
#include "font/tables_core.h"
#include "undo/undo_redo_repeat.h"

namespace ovl {

enum class TMessageKind { Information, Warning, Error };

struct TMessage {
    TMessageKind kind = TMessageKind::Information;
    std::string text;
};

// One table of the file as last read or written: its tag, length and a
// hash of its bytes (head's checksum adjustment left out).
struct TTableStamp {
    Tag tag = 0;
    uint32_t length = 0;
    uint64_t hash = 0;
    bool operator==(const TTableStamp&) const = default;
};

// What the last successful save did to the tables of the file as it was
// read (or last saved): tables written with other bytes or new, tables whose
// bytes stayed as they were, and tables left out; each in tag order.
struct TSaveReport {
    std::vector<std::string> Rewritten, Kept, Dropped;
};

// "rewrote glyf, loca; kept 17 tables as read: FFTM, GDEF, ...; dropped kern".
std::string FormatSaveReport(const TSaveReport& report);

// A table kept unparsed: its tag and a copy of its bytes.
struct TFTunknown {
    Tag tag = 0;
    Bytes data;
};

// One record of the directory as it was read (for the properties dialog).
struct TTableInfo {
    std::string tag;
    std::string description;
    uint32_t length = 0;
    bool parsed = false;   // one of the twelve tags the document parses
    bool removed = false;  // the user removed this raw table
};

class TFTfont {
public:
    TFTfont();
    ~TFTfont();
    TFTfont(const TFTfont&) = delete;
    TFTfont& operator=(const TFTfont&) = delete;

    // Messages the document would show the user (the corrupted-file message,
    // the old-format warning, save failures). The user interface shows them
    // in a box; the tool prints them. Without a sink they are only collected.
    std::function<void(const TMessage&)> OnMessage;
    std::vector<TMessage> Messages;  // every message sent, in order

    // Problems met while reading (a table kept raw, a repaired value).
    std::vector<std::string> Problems;

    // True when the file was read and passed the directory checks; the user
    // has been told otherwise.
    bool LoadFromFile(const std::string& path);
    // Reads a font image; false when it cannot be read (message sent).
    bool LoadFromMemory(ByteSpan image, const std::string& nameForMessages = "<memory>");

    // Recalculates and writes the whole file atomically; false after telling
    // the user why. The old file is untouched on any failure. The ".~tf"
    // backup is the caller's: it knows the settings and the fonts folder.
    bool SaveToFile(const std::string& path);
    // The file Save would write (metrics recalculated), without writing it
    // and without telling anyone: false with the reason in `error` when the
    // font cannot be written.
    bool BuildSaveImage(Bytes& image, std::string& error);

    // Recomputes glyph boxes, the font box, maxp statistics, hhea extremes
    // and (with OS/2) the character range. Raises TFontWriteError when a
    // recomputed value does not fit its field.
    void RecalculateMetrics();
    // The complete file. Raises TFontWriteError naming the table or glyph
    // when something cannot be encoded.
    Bytes BuildFileImage();

    uint16_t NumGlyphs() const { return Maxp ? Maxp->numGlyphs : 0; }
    // Number of tables the next save writes.
    uint16_t TableCount() const;
    // Kept for the dialogs that add or drop kern and gasp; the count is
    // derived from the tables held, so these only remove raw tables.
    void AddTableRecord(const std::string& tag);
    void RemoveTableRecord(const std::string& tag);

    // The tables of the file as last read or saved, and what the last save did.
    std::vector<TTableStamp> StoredTables;
    TSaveReport LastSave;

    uint32_t SfntVersion = 0x00010000;
    int64_t FileSize = 0;
    std::vector<TFTunknown> RawTables;
    std::vector<TTableInfo> TableInfo;  // the directory as read
    bool Modified = false;
    // The instance of a variable font at which the windows draw its glyphs:
    // normalised coordinates, one per fvar axis; empty for the default
    // master. A view setting, never saved.
    std::vector<double> DrawLocation;
    // History of the glyph-set commands; group undo off. The user interface
    // sets MaxCount and MaxSize from the settings.
    TvrcUndoRedoRepeat UndoManager;

    // The tables. A table added here is also moved by TakeTables
    // (whole_font.cpp), which replaces a font's contents as a whole.
    std::unique_ptr<TFThead> Head;
    std::unique_ptr<TFThhea> Hhea;
    std::unique_ptr<TFTmaxp> Maxp;
    std::unique_ptr<TFThmtx> Hmtx;
    std::unique_ptr<TFTglyf> Glyf;
    std::unique_ptr<TFTos_2> OS2;
    std::unique_ptr<TFTcmap> Cmap;
    std::unique_ptr<TFTGasp> Gasp;
    std::unique_ptr<TFTkern> Kern;
    std::unique_ptr<TFTname> Name;
    std::unique_ptr<TFTpost> Post;

    bool HasHead() const { return Head != nullptr; }
    bool HasHhea() const { return Hhea != nullptr; }
    bool HasMaxp() const { return Maxp != nullptr; }
    bool HasHmtx() const { return Hmtx != nullptr; }
    bool HasGlyf() const { return Glyf != nullptr; }
    bool HasOS2() const { return OS2 != nullptr; }
    bool HasCmap() const { return Cmap != nullptr; }
    bool HasGasp() const { return Gasp != nullptr; }
    bool HasKern() const { return Kern != nullptr; }
    bool HasName() const { return Name != nullptr; }
    bool HasPost() const { return Post != nullptr; }

    const TFTunknown* FindRaw(const std::string& tag) const;

    void Message(TMessageKind kind, const std::string& text);

private:
    // `owner`, when given, holds `image` and may be kept by the tables.
    bool LoadImage(ByteSpan image, const std::string& name, const TSharedBytes& owner);
    bool ParseTables(ByteSpan image, const TSharedBytes& owner);
};

// Writes `image` to a temporary file beside `path` and renames it over
// `path`: on any failure (reason in `error`) the old file stays as it was.
bool WriteFileAtomically(const std::string& path, const Bytes& image, std::string& error);

}  // namespace ovl
