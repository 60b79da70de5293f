// One edit of the document by a dialog that changes tables as the user works.
//
// Opening the transaction keeps a copy of every table the dialog may touch
// (and of the glyphs it may change). Rollback puts them all back exactly as
// they were, and the Modified flag with them; Commit records one level in the
// document's history, captioned with the dialog's name, whose undo and redo
// swap the tables that changed. A dialog that changed no byte the font
// writer would write records nothing and leaves Modified as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ovl {

class TFTfont;

// The parts of a document an edit may change.
enum TTablePart : uint32_t {
    kPartHead = 1u << 0,
    kPartHhea = 1u << 1,
    kPartMaxp = 1u << 2,
    kPartHmtx = 1u << 3,
    kPartOS2 = 1u << 4,
    kPartCmap = 1u << 5,
    kPartGasp = 1u << 6,
    kPartKern = 1u << 7,
    kPartName = 1u << 8,
    kPartPost = 1u << 9,
    // The tables kept unparsed and the directory as read (a dialog that adds
    // or drops a table may remove a raw table of the same tag).
    kPartRaw = 1u << 10,
};

// A copy of some parts of a document and of some of its glyphs.
struct TTablesImage;

class TTableTransaction {
public:
    // `glyphs`: glyph numbers (from 1) whose outlines the edit may change.
    TTableTransaction(TFTfont& font, std::string caption, uint32_t parts, std::vector<int> glyphs = {});
    // Rolls back unless Commit or Rollback ran.
    ~TTableTransaction();
    TTableTransaction(const TTableTransaction&) = delete;
    TTableTransaction& operator=(const TTableTransaction&) = delete;

    // True when the font writer would now write other bytes for a part.
    bool Changed() const;
    // Puts every part back as it was at opening, and the Modified flag.
    void Rollback();
    // Records one level when something changed (and marks the document
    // modified); otherwise restores the Modified flag. Returns whether a
    // level was recorded.
    bool Commit();
    const std::string& Caption() const { return Caption_; }

private:
    TFTfont& Font;
    std::string Caption_;
    std::shared_ptr<TTablesImage> Before;
    std::vector<std::vector<uint8_t>> BeforeBytes;
    bool WasModified = false;
    bool Done = false;
};

}  // namespace ovl
