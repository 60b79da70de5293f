// Command history of a font document or a glyph editor: undo, redo and
// repeat of levels made of callbacks with copied byte blocks.
//
// A command opens a level with BeginUpdate(caption), changes the data through
// operations that each store, with AddUndo, a callback and up to three byte
// blocks that reverse the change, and closes the level with EndUpdate (use
// TUndoUpdateScope so that it is closed on every way out). Undo runs the
// records of the newest applied level from the last stored to the first; each
// callback stores, through the same AddUndo, the records that reverse what it
// did, and those become the records with which the level is redone.
//
// Errors raised by a callback never leave Undo, Redo or Repeat: the history
// (and the repeat list) is discarded, because the data now matches neither the
// undo nor the redo records, the call returns false, LastError() holds the
// message and the error handler receives it. The manager is usable again at
// once.
//
// A repeat callback that finds the command cannot be done again (its result
// would be invalid) throws TUndoRefused before it changes anything: the
// history stays exactly as it was (records a callback of the same repeat
// stored before the refusal are run back first), Repeat returns false,
// LastError() holds the message and LastRefused() is true. The error handler
// is not called: the caller shows the refusal as it shows a refused command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// Thrown by a repeat callback that changed nothing and refuses to run.
class TUndoRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One stored byte block as handed back to a callback; empty when the block
// was not given or had size 0.
using TUndoBlock = std::span<const uint8_t>;

// The callback of a record. It receives the three blocks stored with it.
using TUndoProc = std::function<void(TUndoBlock data1, TUndoBlock data2, TUndoBlock data3)>;

// Enabled flag and caption of a menu item kept in step with the history
// ("&Undo Clear Glyphs", "&Redo", "R&epeat Insert Glyphs").
struct TUndoMenuState {
    bool enabled = false;
    std::string caption;
};

class TvrcUndoRedoRepeat {
public:
    static constexpr size_t kMaxCaptionLength = 25;  // characters (UTF-8 code points)
    static constexpr int64_t kRecordOverhead = 16;   // bytes counted per record

    TvrcUndoRedoRepeat();
    virtual ~TvrcUndoRedoRepeat();
    TvrcUndoRedoRepeat(const TvrcUndoRedoRepeat&) = delete;
    TvrcUndoRedoRepeat& operator=(const TvrcUndoRedoRepeat&) = delete;

    // --- Properties -------------------------------------------------------
    // When false every operation does nothing and every query answers false
    // or empty. Changing it notifies the change handler.
    bool Active() const { return active_; }
    void SetActive(bool active);
    // When true, misuse (Undo during an update, ...) goes to the error handler.
    bool Debugging() const { return debugging_; }
    void SetDebugging(bool debugging) { debugging_ = debugging; }
    // Memory limit in bytes (see MemSize); 0 = none, negative values become 0.
    // Setting it applies the limits at once (deferred to the end of an open
    // update or of a running undo, redo or repeat).
    int64_t MaxSize() const { return maxSize_; }
    void SetMaxSize(int64_t bytes);
    // Limit on LevelCount; 0 = none, negative values become 0. Applied like MaxSize.
    int MaxCount() const { return maxCount_; }
    void SetMaxCount(int levels);
    // When true, an update whose caption equals the current level's caption,
    // begun right after that level's update ended, continues that level.
    bool AllowGroupUndo() const { return allowGroupUndo_; }
    void SetAllowGroupUndo(bool allow) { allowGroupUndo_ = allow; }

    // Receives messages for the user: misuse (only while Debugging) and the
    // failure of a callback (always).
    void SetOnError(std::function<void(const std::string&)> handler) { onError_ = std::move(handler); }
    // Called whenever the menu states may have changed.
    void SetOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

    // --- Recording -------------------------------------------------------
    // Opens a level; only the first 25 characters of the caption are kept.
    // Inside an open update it nests: the outer level goes on and only the
    // matching outermost EndUpdate closes it (the inner caption is ignored).
    void BeginUpdate(std::string_view caption);
    // Closes the level opened by BeginUpdate. A level in which nothing was
    // stored is abandoned. Without an open update it does nothing.
    void EndUpdate();
    // Stores a record: proc plus copies of the blocks. Inside an update it
    // joins the open level; while Undo, Redo or Repeat runs it collects the
    // reversing records; otherwise nothing is stored. An empty proc is ignored.
    void AddUndo(TUndoProc proc, TUndoBlock data1 = {}, TUndoBlock data2 = {}, TUndoBlock data3 = {});
    // AddUndo for a callback that holds `heldBytes` of data of its own (a
    // copy of tables): they count in MemSize as its blocks would.
    void AddUndoHolding(int64_t heldBytes, TUndoProc proc);
    // Right after BeginUpdate and before any AddUndo: attaches the record to
    // the level before the open one (to the unreachable level 0 when the open
    // level is the first). Otherwise it does nothing.
    void AddUndoToPrevious(TUndoProc proc, TUndoBlock data1 = {}, TUndoBlock data2 = {}, TUndoBlock data3 = {});
    // Inside an update: stores a record that Repeat runs again.
    void AddRepeat(TUndoProc proc, TUndoBlock data1 = {}, TUndoBlock data2 = {}, TUndoBlock data3 = {});

    // --- Running ---------------------------------------------------------
    // Each returns true when a level was undone, redone or repeated; false
    // when there was nothing to do, on misuse, or when a callback failed (then
    // LastError() is not empty and the history has been discarded).
    bool Undo();
    bool Redo();
    bool Repeat();

    // --- Queries ---------------------------------------------------------
    bool CanUndo() const;
    bool CanRedo() const;
    bool CanRepeat() const;
    // Empty when the matching Can... is false.
    std::string UndoCaption() const;
    std::string RedoCaption() const;
    std::string RepeatCaption() const;
    // Newest first: levels Position down to 1; empty unless CanUndo.
    std::vector<std::string> UndoCaptions() const;
    // Next first: levels Position + 1 up to LevelCount; empty unless CanRedo.
    std::vector<std::string> RedoCaptions() const;
    TUndoMenuState UndoMenuState() const;
    TUndoMenuState RedoMenuState() const;
    TUndoMenuState RepeatMenuState() const;

    // Message of the last failed Undo, Redo or Repeat; cleared when the next
    // one starts.
    const std::string& LastError() const { return lastError_; }
    // True when the last Repeat was refused (see TUndoRefused).
    bool LastRefused() const { return lastRefused_; }

    // State, for the owner's diagnostics and for tests.
    int Position() const { return position_; }      // levels applied
    int LevelCount() const { return levelCount_; }  // levels held (applied + redoable)
    // Sum over every held record (history, repeat list) of its three block
    // sizes + 16; the figure compared with MaxSize.
    int64_t MemSize() const { return memSize_; }
    bool Updating() const { return updating_; }
    // True while Undo or Redo runs records (not while Repeat runs a command).
    bool Replaying() const { return running_ == TRunMode::Undoing || running_ == TRunMode::Redoing; }
    size_t RecordCount() const { return history_.size(); }
    size_t RepeatRecordCount() const { return repeat_.size(); }

private:
    struct TUndoRecord {
        TUndoProc proc;
        std::vector<uint8_t> data1, data2, data3;
        int64_t held = 0;  // bytes the callback holds itself
        int level = 0;
        int64_t Memory() const;
    };
    enum class TRunMode { None, Undoing, Redoing, Repeating };

    static TUndoRecord MakeRecord(TUndoProc&& proc, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3, int level);
    void AddRecord(TUndoProc&& proc, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3, int64_t held);
    bool RunLevel(TRunMode mode);
    // Undo or Redo: the checks and bookkeeping around RunLevel.
    bool Step(TRunMode mode);
    void Fail(const char* action, const std::string& what);
    void ClearRepeat();
    void DiscardHistory();
    void RemoveRedoRecords();
    bool DropOldestLevel();
    void ApplyLimits();
    void ReportError(const std::string& message);
    void Notify();
    TUndoMenuState MenuState(const char* word, bool enabled, const std::string& caption) const;

    bool active_ = true;
    bool debugging_ = true;
    int64_t maxSize_ = 0;
    int maxCount_ = 0;
    bool allowGroupUndo_ = true;

    std::vector<TUndoRecord> history_;  // sorted by level ascending
    std::vector<TUndoRecord> repeat_;
    std::vector<TUndoRecord> pending_;   // reversing records collected during a run
    std::vector<std::string> captions_;  // captions_[i] belongs to level i + 1
    std::string repeatCaption_;          // caption of the command that filled repeat_
    int position_ = 0;
    int levelCount_ = 0;
    int64_t memSize_ = 0;

    bool updating_ = false;
    int updateDepth_ = 0;
    TRunMode running_ = TRunMode::None;
    bool recordedInUpdate_ = false;
    bool lastWasUpdate_ = false;

    std::string lastError_;
    bool lastRefused_ = false;
    std::function<void(const std::string&)> onError_;
    std::function<void()> onChange_;
};

// Opens a level for its lifetime: BeginUpdate on construction, EndUpdate on
// destruction, so that the level is closed on every way out of a command.
class TUndoUpdateScope {
public:
    TUndoUpdateScope(TvrcUndoRedoRepeat& manager, std::string_view caption) : manager_(manager) {
        manager_.BeginUpdate(caption);
    }
    ~TUndoUpdateScope() { manager_.EndUpdate(); }
    TUndoUpdateScope(const TUndoUpdateScope&) = delete;
    TUndoUpdateScope& operator=(const TUndoUpdateScope&) = delete;

private:
    TvrcUndoRedoRepeat& manager_;
};

}  // namespace ovl
