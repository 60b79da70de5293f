// A tiny edited document for the history tests: a row of integers changed by
// two operations that store their own reverse with the same padding block (so
// a record's size never changes): Add(index, delta), reversed by
// Add(index, -delta), and Assign(index, value), reversed by Assign(index, old),
// which makes the order in which records run visible.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "undo/undo_redo_repeat.h"

namespace ovl::undotest {

inline std::vector<uint8_t> EncodeAdd(uint16_t index, int32_t delta) {
    const auto d = static_cast<uint32_t>(delta);
    return {uint8_t(index), uint8_t(index >> 8), uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}

inline std::pair<uint16_t, int32_t> DecodeAdd(TUndoBlock b) {
    if (b.size() != 6)
        throw std::runtime_error("bad Add block");
    const auto index = static_cast<uint16_t>(b[0] | (b[1] << 8));
    const uint32_t d = uint32_t(b[2]) | (uint32_t(b[3]) << 8) | (uint32_t(b[4]) << 16) | (uint32_t(b[5]) << 24);
    return {index, static_cast<int32_t>(d)};
}

struct TestDoc {
    TvrcUndoRedoRepeat undo;
    std::vector<int64_t> values = std::vector<int64_t>(8, 0);
    std::vector<std::string> log;  // "+i:delta" for every Add run

    // The operation and its own reverse. Data1: index and delta; Data2: a
    // padding block that only makes the record bigger; Data3 unused.
    TUndoProc AddProc() {
        return [this](TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
            auto [index, delta] = DecodeAdd(d1);
            Apply(index, delta, std::vector<uint8_t>(d2.begin(), d2.end()));
        };
    }

    void Apply(uint16_t index, int32_t delta, const std::vector<uint8_t>& pad = {}) {
        values.at(index) += delta;
        log.push_back("+" + std::to_string(index) + ":" + std::to_string(delta));
        undo.AddUndo(AddProc(), EncodeAdd(index, -delta), pad);
    }

    TUndoProc AssignProc() {
        return [this](TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
            auto [index, value] = DecodeAdd(d1);
            Assign(index, value, std::vector<uint8_t>(d2.begin(), d2.end()));
        };
    }

    void Assign(uint16_t index, int32_t value, const std::vector<uint8_t>& pad = {}) {
        const auto old = static_cast<int32_t>(values.at(index));
        values.at(index) = value;
        log.push_back("=" + std::to_string(index) + ":" + std::to_string(value));
        undo.AddUndo(AssignProc(), EncodeAdd(index, old), pad);
    }

    TUndoProc RepeatableAssignProc() {
        return [this](TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
            auto [index, value] = DecodeAdd(d1);
            AssignRepeatable(index, value, std::vector<uint8_t>(d2.begin(), d2.end()));
        };
    }

    void AssignRepeatable(uint16_t index, int32_t value, const std::vector<uint8_t>& pad = {}) {
        undo.AddRepeat(RepeatableAssignProc(), EncodeAdd(index, value), pad);
        Assign(index, value, pad);
    }

    // A repeatable Add, as commands that Repeat can run again do it.
    TUndoProc RepeatableAddProc() {
        return [this](TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
            auto [index, delta] = DecodeAdd(d1);
            ApplyRepeatable(index, delta, std::vector<uint8_t>(d2.begin(), d2.end()));
        };
    }

    void ApplyRepeatable(uint16_t index, int32_t delta, const std::vector<uint8_t>& pad = {}) {
        undo.AddRepeat(RepeatableAddProc(), EncodeAdd(index, delta), pad);
        Apply(index, delta, pad);
    }

    void Command(const std::string& caption, std::vector<std::pair<uint16_t, int32_t>> changes) {
        TUndoUpdateScope level(undo, caption);
        for (auto [index, delta] : changes)
            Apply(index, delta);
    }

    void RepeatableCommand(const std::string& caption, uint16_t index, int32_t delta) {
        TUndoUpdateScope level(undo, caption);
        ApplyRepeatable(index, delta);
    }
};

// A callback that fails without changing anything.
inline TUndoProc Throwing(const std::string& message = "disk on fire") {
    return [message](TUndoBlock, TUndoBlock, TUndoBlock) { throw std::runtime_error(message); };
}

}  // namespace ovl::undotest
