/*
 * Keeps table objects deduplicated by their bytes and links, then packs them into one buffer in
 * three passes. A depth-first walk ranks objects, putting those reached by 32-bit offsets behind
 * the rest; a topological pass places each object after all its parents, lowest rank first; a
 * final pass copies bytes and fills in big-endian offsets relative to the pointing object.
 */
#include "font/otl/otl_graph.h"

#include <queue>

namespace ovl::otl {

int32_t TObjectGraph::Add(TObject object) {
    // The key is the bytes, a separator and each link's place, width and target id, so objects
    // match only when their children already share ids; children are added before the parents that
    // link to them.
    std::string key(object.data.begin(), object.data.end());
    key.push_back('\0');
    for (const TObject::Link& l : object.links) {
        const uint32_t v[3] = {l.at, l.width, uint32_t(l.to)};
        key.append(reinterpret_cast<const char*>(v), sizeof v);
    }
    auto [it, fresh] = index_.try_emplace(std::move(key), int32_t(objects_.size()));
    if (fresh)
        objects_.push_back(std::move(object));
    return it->second;
}

bool TObjectGraph::Pack(int32_t root, Bytes& out, std::string& why) const {
    const size_t n = objects_.size();
    if (root < 0 || size_t(root) >= n) {
        why = "nothing to write";
        return false;
    }
    // Priority: the order of a depth-first walk, objects reached through
    // 32-bit offsets after all others, so that 16-bit offsets stay short.
    std::vector<uint64_t> priority(n, UINT64_MAX);
    std::vector<uint32_t> parents(n, 0);
    {
        uint64_t next = 0;
        // far queues objects reached through 32-bit links; each starts a new depth-first walk only
        // after the current one empties.
        std::vector<int32_t> far{root}, stack;
        size_t farAt = 0;
        while (farAt < far.size()) {
            stack.push_back(far[farAt++]);
            while (!stack.empty()) {
                int32_t id = stack.back();
                stack.pop_back();
                if (priority[size_t(id)] != UINT64_MAX)
                    continue;
                priority[size_t(id)] = next++;
                const auto& links = objects_[size_t(id)].links;
                // Pushing links in reverse pops the first link first, so ranks follow link order.
                for (auto it = links.rbegin(); it != links.rend(); ++it) {
                    if (it->to < 0)
                        continue;
                    if (it->width == 4)
                        far.push_back(it->to);
                    else
                        stack.push_back(it->to);
                }
            }
        }
    }
    // Only reachable objects count as parents, so unreachable ones never hold back a child.
    for (size_t i = 0; i < n; ++i)
        if (priority[i] != UINT64_MAX)
            for (const TObject::Link& l : objects_[i].links)
                if (l.to >= 0)
                    ++parents[size_t(l.to)];
    // Kahn's order: an object is placed once every object pointing at it is.
    using Item = std::pair<uint64_t, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> ready;
    ready.push({priority[size_t(root)], root});
    std::vector<uint64_t> pos(n, UINT64_MAX);
    std::vector<int32_t> order;
    uint64_t size = 0;
    while (!ready.empty()) {
        int32_t id = ready.top().second;
        ready.pop();
        pos[size_t(id)] = size;
        order.push_back(id);
        size += objects_[size_t(id)].data.size();
        size += size & 1;  // every object at an even offset
        for (const TObject::Link& l : objects_[size_t(id)].links)
            if (l.to >= 0 && --parents[size_t(l.to)] == 0)
                ready.push({priority[size_t(l.to)], l.to});
    }
    // A reachable object never placed kept a parent count above zero, which only a cycle leaves
    // behind.
    for (size_t i = 0; i < n; ++i)
        if (priority[i] != UINT64_MAX && pos[i] == UINT64_MAX) {
            why = "its offsets form a cycle";
            return false;
        }
    if (size > 0xFFFFFFFFu) {
        why = "it would grow beyond 4 GB";
        return false;
    }
    out.assign(size_t(size), 0);
    for (int32_t id : order) {
        const TObject& o = objects_[size_t(id)];
        std::copy(o.data.begin(), o.data.end(), out.begin() + ptrdiff_t(pos[size_t(id)]));
        for (const TObject::Link& l : o.links) {
            if (l.to < 0)
                continue;
            // Children are placed after their parents, so the difference is non-negative; a parent
            // at 10 and a child at 40 give 30.
            uint64_t off = pos[size_t(l.to)] - pos[size_t(id)];
            uint8_t* p = out.data() + pos[size_t(id)] + l.at;
            if (l.width == 2) {
                if (off > 0xFFFF) {
                    why = "an offset would no longer fit in 16 bits";
                    return false;
                }
                p[0] = uint8_t(off >> 8);
                p[1] = uint8_t(off);
            } else {
                p[0] = uint8_t(off >> 24);
                p[1] = uint8_t(off >> 16);
                p[2] = uint8_t(off >> 8);
                p[3] = uint8_t(off);
            }
        }
    }
    return true;
}

}  // namespace ovl::otl
