// Keeps freed memory in the process instead of handing each large block back
// to the system at once. Editing a glyph of tens of thousands of points
// allocates and frees arrays of a few hundred kilobytes per command; by
// default glibc maps each such block anew and returns it on free, and the
// page faults of the fresh pages then cost more than the command itself.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ovl {

inline void KeepLargeBlocksInProcess() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

}  // namespace ovl
