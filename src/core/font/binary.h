// Byte access: one bounds-checked reader and one writer, big-endian for
// font tables and little-endian for the program's own byte blocks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovl {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

// Bytes read once and kept, unchanged, by whoever still needs them (a font
// file whose glyphs stay in their stored form).
struct TSharedBytes {
    std::shared_ptr<const uint8_t[]> data;
    size_t size = 0;
    ByteSpan Span() const { return {data.get(), size}; }
};

// Raised by writers when a value cannot be encoded in its field, and by
// computations whose result does not fit (a recomputed box outside 16 bits).
// The message names the table or glyph; SaveToFile turns it into its message.
class TFontWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The byte order of a reader or writer: big-endian for font tables,
// little-endian for the program's own byte blocks (clipboard, undo).
enum class TByteOrder { Big, Little };

// Reads values from a span in one byte order. A read past the end fails,
// yields 0, and leaves the reader failed for good: parsers read a block, then
// check Ok() once. Bounds tests are written as `n > size - pos` so they
// cannot wrap.
template <TByteOrder Order>
class TByteReader {
public:
    TByteReader() = default;
    explicit TByteReader(ByteSpan data) : data_(data) {}

    size_t Size() const { return data_.size(); }
    size_t Pos() const { return pos_; }
    size_t Left() const { return failed_ ? 0 : data_.size() - pos_; }
    bool Ok() const { return !failed_; }
    void Fail() { failed_ = true; }

    // True when n more bytes can be read; marks the reader failed otherwise.
    bool Need(size_t n) {
        if (failed_ || n > data_.size() - pos_) {
            failed_ = true;
            return false;
        }
        return true;
    }
    // True when count records of recordSize bytes fit in what is left.
    bool NeedRecords(uint64_t count, uint64_t recordSize) {
        if (failed_ || (recordSize != 0 && count > (data_.size() - pos_) / recordSize)) {
            failed_ = true;
            return false;
        }
        return true;
    }
    bool Seek(size_t pos) {
        if (failed_ || pos > data_.size()) {
            failed_ = true;
            return false;
        }
        pos_ = pos;
        return true;
    }
    bool Skip(size_t n) {
        if (!Need(n))
            return false;
        pos_ += n;
        return true;
    }

    uint8_t U8() {
        if (!Need(1))
            return 0;
        return data_[pos_++];
    }
    int8_t S8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        if (!Need(2))
            return 0;
        const uint8_t* p = data_.data() + pos_;
        pos_ += 2;
        if constexpr (Order == TByteOrder::Big)
            return static_cast<uint16_t>((p[0] << 8) | p[1]);
        else
            return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        if (!Need(4))
            return 0;
        const uint8_t* p = data_.data() + pos_;
        pos_ += 4;
        if constexpr (Order == TByteOrder::Big)
            return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        else
            return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() {
        uint64_t first = U32();
        uint64_t second = U32();
        if constexpr (Order == TByteOrder::Big)
            return (first << 32) | second;
        else
            return first | (second << 32);
    }
    double F64() { return std::bit_cast<double>(U64()); }
    // A view of the next n bytes; empty (and failed) when they are not there.
    ByteSpan Take(size_t n) {
        if (!Need(n))
            return {};
        ByteSpan s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // A sub-span [offset, offset + length) of the whole data, bounds-checked.
    bool Sub(uint64_t offset, uint64_t length, ByteSpan& out) const {
        if (offset > data_.size() || length > data_.size() - offset)
            return false;
        out = data_.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
        return true;
    }
    ByteSpan Data() const { return data_; }

private:
    ByteSpan data_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// Appends values in one byte order. The checked setters raise
// TFontWriteError with the given context when a value does not fit its field.
template <TByteOrder Order>
class TByteWriter {
public:
    void U8(uint8_t v) { buf_.push_back(v); }
    void S8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) {
        if constexpr (Order == TByteOrder::Big) {
            buf_.push_back(uint8_t(v >> 8));
            buf_.push_back(uint8_t(v));
        } else {
            buf_.push_back(uint8_t(v));
            buf_.push_back(uint8_t(v >> 8));
        }
    }
    void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) {
        if constexpr (Order == TByteOrder::Big) {
            U16(uint16_t(v >> 16));
            U16(uint16_t(v));
        } else {
            U16(uint16_t(v));
            U16(uint16_t(v >> 16));
        }
    }
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) {
        if constexpr (Order == TByteOrder::Big) {
            U32(uint32_t(v >> 32));
            U32(uint32_t(v));
        } else {
            U32(uint32_t(v));
            U32(uint32_t(v >> 32));
        }
    }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void Append(ByteSpan b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
    void Zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    void PadTo4() {
        while (buf_.size() % 4)
            buf_.push_back(0);
    }
    void PadTo2() {
        if (buf_.size() % 2)
            buf_.push_back(0);
    }

    // Checked forms: `what` names the table and field for the message.
    void CheckedU16(int64_t v, const std::string& what) {
        if (v < 0 || v > 0xFFFF)
            throw TFontWriteError(what + " out of range: " + std::to_string(v));
        U16(uint16_t(v));
    }
    void CheckedS16(int64_t v, const std::string& what) {
        if (v < -32768 || v > 32767)
            throw TFontWriteError(what + " out of range: " + std::to_string(v));
        S16(int16_t(v));
    }
    void CheckedU32(uint64_t v, const std::string& what) {
        if (v > 0xFFFFFFFFull)
            throw TFontWriteError(what + " out of range: " + std::to_string(v));
        U32(uint32_t(v));
    }

    // n more bytes to fill through the pointer (for tight loops); Truncate
    // gives back what was not used.
    uint8_t* Grow(size_t n) {
        buf_.resize(buf_.size() + n);
        return buf_.data() + buf_.size() - n;
    }
    void Truncate(size_t size) {
        if (size < buf_.size())
            buf_.resize(size);
    }
    // Overwrites a 16- or 32-bit value already written at pos.
    void PatchU16(size_t pos, uint16_t v) {
        if constexpr (Order == TByteOrder::Big) {
            buf_.at(pos) = uint8_t(v >> 8);
            buf_.at(pos + 1) = uint8_t(v);
        } else {
            buf_.at(pos) = uint8_t(v);
            buf_.at(pos + 1) = uint8_t(v >> 8);
        }
    }
    void PatchU32(size_t pos, uint32_t v) {
        if constexpr (Order == TByteOrder::Big) {
            PatchU16(pos, uint16_t(v >> 16));
            PatchU16(pos + 2, uint16_t(v));
        } else {
            PatchU16(pos, uint16_t(v));
            PatchU16(pos + 2, uint16_t(v >> 16));
        }
    }

    size_t Size() const { return buf_.size(); }
    const Bytes& Data() const { return buf_; }
    Bytes Take() { return std::move(buf_); }
    void Reserve(size_t n) { buf_.reserve(n); }
    void Clear() { buf_.clear(); }

private:
    Bytes buf_;
};

// Font tables.
using Reader = TByteReader<TByteOrder::Big>;
using Writer = TByteWriter<TByteOrder::Big>;
// The program's own byte blocks (clipboard, undo).
using LEReader = TByteReader<TByteOrder::Little>;
using LEWriter = TByteWriter<TByteOrder::Little>;

}  // namespace ovl
