#include "undo/undo_redo_repeat.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace ovl {

namespace {

// Keeps the first kMaxCaptionLength characters; counts UTF-8 code points so
// that a caption is never cut inside a character.
std::string CutCaption(std::string_view caption) {
    size_t chars = 0;
    for (size_t i = 0; i < caption.size(); ++i) {
        const auto byte = static_cast<unsigned char>(caption[i]);
        if ((byte & 0xC0) != 0x80) {
            if (chars == TvrcUndoRedoRepeat::kMaxCaptionLength)
                return std::string(caption.substr(0, i));
            ++chars;
        }
    }
    return std::string(caption);
}

std::vector<uint8_t> CopyBlock(TUndoBlock block) { return std::vector<uint8_t>(block.begin(), block.end()); }

}  // namespace

int64_t TvrcUndoRedoRepeat::TUndoRecord::Memory() const {
    return static_cast<int64_t>(data1.size()) + static_cast<int64_t>(data2.size()) +
           static_cast<int64_t>(data3.size()) + held + kRecordOverhead;
}

TvrcUndoRedoRepeat::TvrcUndoRedoRepeat() = default;
TvrcUndoRedoRepeat::~TvrcUndoRedoRepeat() = default;

TvrcUndoRedoRepeat::TUndoRecord TvrcUndoRedoRepeat::MakeRecord(TUndoProc&& proc, TUndoBlock d1, TUndoBlock d2,
                                                               TUndoBlock d3, int level) {
    TUndoRecord rec;
    rec.proc = std::move(proc);
    rec.data1 = CopyBlock(d1);
    rec.data2 = CopyBlock(d2);
    rec.data3 = CopyBlock(d3);
    rec.level = level;
    return rec;
}

// --- Properties -------------------------------------------------------------

void TvrcUndoRedoRepeat::SetActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    Notify();
}

void TvrcUndoRedoRepeat::SetMaxSize(int64_t bytes) {
    maxSize_ = std::max<int64_t>(bytes, 0);
    ApplyLimits();
    Notify();
}

void TvrcUndoRedoRepeat::SetMaxCount(int levels) {
    maxCount_ = std::max(levels, 0);
    ApplyLimits();
    Notify();
}

// --- Recording --------------------------------------------------------------

void TvrcUndoRedoRepeat::BeginUpdate(std::string_view caption) {
    std::string cut = CutCaption(caption);
    if (!active_)
        return;
    if (updating_) {
        // A command that calls another command: both belong to the outer level.
        ++updateDepth_;
        return;
    }
    if (running_ != TRunMode::None) {
        ReportError("Already in some other undo mode!");
        return;
    }
    ClearRepeat();
    RemoveRedoRecords();
    const bool continues =
        position_ > 0 && allowGroupUndo_ && lastWasUpdate_ && captions_[static_cast<size_t>(position_ - 1)] == cut;
    if (!continues)
        ++position_;
    captions_.resize(static_cast<size_t>(position_));
    captions_.back() = cut;
    repeatCaption_ = std::move(cut);
    levelCount_ = position_;
    updating_ = true;
    updateDepth_ = 1;
    recordedInUpdate_ = false;
    Notify();
}

void TvrcUndoRedoRepeat::EndUpdate() {
    if (!active_ || !updating_)
        return;
    if (--updateDepth_ > 0)
        return;
    if (history_.empty()) {
        position_ = 0;
        levelCount_ = 0;
        ClearRepeat();
    } else {
        // Redo records were removed when the level opened, so the last record
        // is never above the open level. A level that got no record of its
        // own is abandoned: the history falls back to the last stored level.
        const int last = history_.back().level;
        position_ = std::min(last, position_);
        levelCount_ = position_;
    }
    captions_.resize(static_cast<size_t>(levelCount_));
    updating_ = false;
    ApplyLimits();
    Notify();
    lastWasUpdate_ = true;
}

void TvrcUndoRedoRepeat::AddUndo(TUndoProc proc, TUndoBlock data1, TUndoBlock data2, TUndoBlock data3) {
    AddRecord(std::move(proc), data1, data2, data3, 0);
}

void TvrcUndoRedoRepeat::AddUndoHolding(int64_t heldBytes, TUndoProc proc) {
    AddRecord(std::move(proc), {}, {}, {}, std::max<int64_t>(0, heldBytes));
}

void TvrcUndoRedoRepeat::AddRecord(TUndoProc&& proc, TUndoBlock data1, TUndoBlock data2, TUndoBlock data3,
                                   int64_t held) {
    if (!active_)
        return;
    if (proc) {
        if (running_ != TRunMode::None) {
            const int level = running_ == TRunMode::Undoing ? position_ : position_ + 1;
            pending_.push_back(MakeRecord(std::move(proc), data1, data2, data3, level));
            pending_.back().held = held;
            memSize_ += pending_.back().Memory();
        } else if (updating_) {
            history_.push_back(MakeRecord(std::move(proc), data1, data2, data3, position_));
            history_.back().held = held;
            memSize_ += history_.back().Memory();
            recordedInUpdate_ = true;
        }
    }
    Notify();
}

void TvrcUndoRedoRepeat::AddUndoToPrevious(TUndoProc proc, TUndoBlock data1, TUndoBlock data2, TUndoBlock data3) {
    if (!active_ || !updating_ || running_ != TRunMode::None || recordedInUpdate_ || !proc)
        return;
    const int level = position_ - 1;
    TUndoRecord rec = MakeRecord(std::move(proc), data1, data2, data3, level);
    const int64_t memory = rec.Memory();
    // Normally this appends; when the open level continues an earlier one
    // (group undo) its records are already there, and the list must stay
    // sorted by level.
    auto at = std::upper_bound(history_.begin(), history_.end(), level,
                               [](int lvl, const TUndoRecord& r) { return lvl < r.level; });
    history_.insert(at, std::move(rec));
    memSize_ += memory;
}

void TvrcUndoRedoRepeat::AddRepeat(TUndoProc proc, TUndoBlock data1, TUndoBlock data2, TUndoBlock data3) {
    if (!active_)
        return;
    if (updating_ && running_ == TRunMode::None && proc) {
        repeat_.push_back(MakeRecord(std::move(proc), data1, data2, data3, position_));
        memSize_ += repeat_.back().Memory();
    }
    Notify();
}

// --- Running ----------------------------------------------------------------

bool TvrcUndoRedoRepeat::Undo() { return Step(TRunMode::Undoing); }

bool TvrcUndoRedoRepeat::Redo() { return Step(TRunMode::Redoing); }

bool TvrcUndoRedoRepeat::Step(TRunMode mode) {
    if (!active_)
        return false;
    if (running_ != TRunMode::None) {
        // A callback may not start another run while its own is under way.
        ReportError("Already in some other undo mode!");
        return false;
    }
    const bool undo = mode == TRunMode::Undoing;
    lastError_.clear();
    bool result = false;
    if (updating_)
        ReportError(undo ? "Can't Undo, in updating mode!" : "Can't Redo, in updating mode!");
    else if (undo ? CanUndo() : CanRedo())
        result = RunLevel(mode);
    ApplyLimits();
    Notify();
    lastWasUpdate_ = false;
    return result;
}

// Runs the records of level Position (undo, last stored first) or Position + 1
// (redo, first stored first) and puts the reversing records the callbacks
// stored in their place. A level without records (its callbacks stored no
// reverse the last time it ran) is simply stepped over.
bool TvrcUndoRedoRepeat::RunLevel(TRunMode mode) {
    const bool undoing = mode == TRunMode::Undoing;
    const int level = undoing ? position_ : position_ + 1;
    ClearRepeat();
    pending_.clear();

    auto byLevel = [](const TUndoRecord& r, int lvl) { return r.level < lvl; };
    const auto firstIt = std::lower_bound(history_.begin(), history_.end(), level, byLevel);
    const size_t first = static_cast<size_t>(firstIt - history_.begin());
    size_t last = first;
    while (last < history_.size() && history_[last].level == level)
        ++last;

    running_ = mode;
    try {
        for (size_t n = 0; n < last - first; ++n) {
            const size_t i = undoing ? last - 1 - n : first + n;
            // The record is consumed by running it; taking it out of the list
            // keeps its blocks alive whatever the callback does.
            TUndoRecord rec = std::move(history_[i]);
            memSize_ -= rec.Memory();
            rec.proc(rec.data1, rec.data2, rec.data3);
        }
    } catch (const std::exception& e) {
        Fail(undoing ? "Undo" : "Redo", e.what());
        return false;
    } catch (...) {
        Fail(undoing ? "Undo" : "Redo", "unknown error");
        return false;
    }
    running_ = TRunMode::None;

    // Undo ran the level backwards, so the reverse of the first-stored record
    // came last; reversing the collected records lets Redo run it first.
    if (undoing)
        std::reverse(pending_.begin(), pending_.end());
    const auto at = history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(first),
                                   history_.begin() + static_cast<std::ptrdiff_t>(last));
    history_.insert(at, std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    position_ += undoing ? -1 : 1;
    return true;
}

bool TvrcUndoRedoRepeat::Repeat() {
    if (!active_)
        return false;
    if (running_ != TRunMode::None) {
        ReportError("Already in some other undo mode!");
        return false;
    }
    lastError_.clear();
    lastRefused_ = false;
    if (updating_) {
        ReportError("Can't Repeat, in updating mode!");
        ApplyLimits();
        Notify();
        return false;
    }
    bool result = false;
    if (!repeat_.empty()) {
        pending_.clear();
        running_ = TRunMode::Repeating;
        bool failed = true;
        try {
            // AddRepeat stores nothing outside an update, so the list cannot
            // change under this loop.
            for (const TUndoRecord& rec : repeat_)
                rec.proc(rec.data1, rec.data2, rec.data3);
            failed = false;
        } catch (const TUndoRefused& e) {
            // Nothing of the history changed; what earlier records of this
            // repeat did is run back, last first.
            std::vector<TUndoRecord> done = std::move(pending_);
            pending_.clear();
            try {
                for (auto it = done.rbegin(); it != done.rend(); ++it) {
                    memSize_ -= it->Memory();
                    it->proc(it->data1, it->data2, it->data3);
                }
                for (const TUndoRecord& rec : pending_)
                    memSize_ -= rec.Memory();
                pending_.clear();
                running_ = TRunMode::None;
                lastError_ = e.what();
                lastRefused_ = true;
                Notify();
                return false;
            } catch (const std::exception& again) {
                Fail("Repeat", again.what());
            } catch (...) {
                Fail("Repeat", "unknown error");
            }
        } catch (const std::exception& e) {
            Fail("Repeat", e.what());
        } catch (...) {
            Fail("Repeat", "unknown error");
        }
        if (failed) {
            ApplyLimits();
            Notify();
            return false;
        }
        running_ = TRunMode::None;
        result = true;
    }
    if (!pending_.empty()) {
        // The repeat becomes a level of its own above the applied ones, with
        // the caption of the command it repeats; it is undone in one step,
        // its records from the last stored to the first.
        RemoveRedoRecords();
        position_ += 1;
        for (TUndoRecord& rec : pending_)
            rec.level = position_;
        history_.insert(history_.end(), std::make_move_iterator(pending_.begin()),
                        std::make_move_iterator(pending_.end()));
        pending_.clear();
        captions_.resize(static_cast<size_t>(position_));
        captions_.back() = repeatCaption_;
        levelCount_ = position_;
    }
    ApplyLimits();
    Notify();
    return result;
}

// A callback failed part-way: the data match neither the undo nor the redo
// records any more, so nothing of the history can be trusted.
void TvrcUndoRedoRepeat::Fail(const char* action, const std::string& what) {
    running_ = TRunMode::None;
    pending_.clear();
    repeat_.clear();
    repeatCaption_.clear();
    DiscardHistory();
    memSize_ = 0;
    lastError_ = std::string(action) + " failed: " + what + "\nThe undo history has been cleared.";
    if (onError_)
        onError_(lastError_);
}

// --- History maintenance ----------------------------------------------------

void TvrcUndoRedoRepeat::ClearRepeat() {
    for (const TUndoRecord& rec : repeat_)
        memSize_ -= rec.Memory();
    repeat_.clear();
}

void TvrcUndoRedoRepeat::DiscardHistory() {
    for (const TUndoRecord& rec : history_)
        memSize_ -= rec.Memory();
    history_.clear();
    captions_.clear();
    position_ = 0;
    levelCount_ = 0;
}

void TvrcUndoRedoRepeat::RemoveRedoRecords() {
    auto firstRedo =
        std::find_if(history_.begin(), history_.end(), [this](const TUndoRecord& r) { return r.level > position_; });
    for (auto it = firstRedo; it != history_.end(); ++it)
        memSize_ -= it->Memory();
    history_.erase(firstRedo, history_.end());
    levelCount_ = position_;
    captions_.resize(static_cast<size_t>(levelCount_));
}

// Returns false when nothing could be dropped, which ends the limit loops.
bool TvrcUndoRedoRepeat::DropOldestLevel() {
    if (position_ <= 1) {
        if (history_.empty() && levelCount_ == 0 && captions_.empty())
            return false;
        DiscardHistory();
        return true;
    }
    // Records of level 0 (stored by AddUndoToPrevious while level 1 was open)
    // go first; level 1 then becomes the unreachable level 0 and goes next.
    const int oldest = (!history_.empty() && history_.front().level == 0) ? 0 : 1;
    size_t k = 0;
    while (k < history_.size() && history_[k].level == oldest)
        ++k;
    if (k != 0 && k == history_.size())
        return false;
    for (size_t i = 0; i < k; ++i)
        memSize_ -= history_[i].Memory();
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(k));
    for (TUndoRecord& rec : history_)
        rec.level -= 1;
    position_ -= 1;
    levelCount_ -= 1;
    if (!captions_.empty())
        captions_.erase(captions_.begin());
    return true;
}

void TvrcUndoRedoRepeat::ApplyLimits() {
    // Dropping levels under an open update or a running callback would pull
    // records from under them; the limits are applied when those end.
    if (updating_ || running_ != TRunMode::None)
        return;
    while (maxSize_ != 0 && memSize_ > maxSize_)
        if (!DropOldestLevel())
            break;
    while (maxCount_ != 0 && levelCount_ > maxCount_)
        if (!DropOldestLevel())
            break;
}

void TvrcUndoRedoRepeat::ReportError(const std::string& message) {
    if (debugging_ && onError_)
        onError_(message);
}

void TvrcUndoRedoRepeat::Notify() {
    if (onChange_)
        onChange_();
}

// --- Queries ----------------------------------------------------------------

bool TvrcUndoRedoRepeat::CanUndo() const { return active_ && !updating_ && position_ != 0; }
bool TvrcUndoRedoRepeat::CanRedo() const { return active_ && !updating_ && levelCount_ != position_; }
bool TvrcUndoRedoRepeat::CanRepeat() const { return active_ && !updating_ && !repeat_.empty(); }

std::string TvrcUndoRedoRepeat::UndoCaption() const {
    return CanUndo() ? captions_[static_cast<size_t>(position_ - 1)] : std::string();
}

std::string TvrcUndoRedoRepeat::RedoCaption() const {
    return CanRedo() ? captions_[static_cast<size_t>(position_)] : std::string();
}

std::string TvrcUndoRedoRepeat::RepeatCaption() const { return CanRepeat() ? repeatCaption_ : std::string(); }

std::vector<std::string> TvrcUndoRedoRepeat::UndoCaptions() const {
    std::vector<std::string> list;
    if (!CanUndo())
        return list;
    for (int level = position_; level >= 1; --level)
        list.push_back(captions_[static_cast<size_t>(level - 1)]);
    return list;
}

std::vector<std::string> TvrcUndoRedoRepeat::RedoCaptions() const {
    std::vector<std::string> list;
    if (!CanRedo())
        return list;
    for (int level = position_ + 1; level <= levelCount_; ++level)
        list.push_back(captions_[static_cast<size_t>(level - 1)]);
    return list;
}

TUndoMenuState TvrcUndoRedoRepeat::MenuState(const char* word, bool enabled, const std::string& caption) const {
    TUndoMenuState state;
    state.enabled = enabled;
    state.caption = word;
    if (enabled)
        state.caption += " " + caption;
    return state;
}

TUndoMenuState TvrcUndoRedoRepeat::UndoMenuState() const { return MenuState("&Undo", CanUndo(), UndoCaption()); }
TUndoMenuState TvrcUndoRedoRepeat::RedoMenuState() const { return MenuState("&Redo", CanRedo(), RedoCaption()); }
TUndoMenuState TvrcUndoRedoRepeat::RepeatMenuState() const {
    return MenuState("R&epeat", CanRepeat(), RepeatCaption());
}

}  // namespace ovl
