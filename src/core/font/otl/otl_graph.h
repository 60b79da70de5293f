// A table rebuilt from objects that point at each other by offset, as the
// OpenType layout tables are: each object is its bytes with the places of its
// offsets and what they point at. Equal objects are written once (a Coverage
// shared by many subtables stays shared), every object comes after all the
// objects that point at it (offsets are unsigned), and a 16-bit offset that
// no longer reaches its object makes the packing fail rather than wrap.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "font/binary.h"

namespace ovl::otl {

inline constexpr int32_t kNull = -1;  // an offset of 0: no object

struct TObject {
    struct Link {
        uint32_t at = 0;    // place of the offset in data
        uint8_t width = 2;  // 2 or 4 bytes
        int32_t to = kNull;
    };
    Bytes data;
    std::vector<Link> links;
};

// Builds one object: values and offsets in their order.
class TObjectWriter {
public:
    Writer w;
    std::vector<TObject::Link> links;
    void Off16(int32_t to) { Link(2, to); }
    void Off32(int32_t to) { Link(4, to); }
    TObject Take() { return {w.Take(), std::move(links)}; }

private:
    void Link(uint8_t width, int32_t to) {
        links.push_back({uint32_t(w.Size()), width, to});
        width == 2 ? w.U16(0) : w.U32(0);
    }
};

class TObjectGraph {
public:
    // The id of the object; an equal object added before gives its id.
    int32_t Add(TObject object);
    int32_t Add(Bytes leaf) { return Add(TObject{std::move(leaf), {}}); }
    size_t Count() const { return objects_.size(); }

    // The table with `root` first. False with `why` when an offset does not fit.
    bool Pack(int32_t root, Bytes& out, std::string& why) const;

private:
    std::vector<TObject> objects_;
    std::unordered_map<std::string, int32_t> index_;
};

}  // namespace ovl::otl
