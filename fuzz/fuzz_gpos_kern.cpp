// Any byte string as a GPOS table: read its kern feature, look pairs up,
// list the classes, and when it can be edited set and delete pairs, write it
// and read the result back, which must give the values set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "font/otl/gpos_kern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovl::otl;
    const ovl::ByteSpan bytes(data, size);
    constexpr uint16_t kGlyphs = 300;
    TGposKerning k;
    k.Read(bytes, {}, kGlyphs);
    for (uint32_t key : k.Pairs())
        k.ValueOf(uint16_t(key >> 16), uint16_t(key));
    for (const TKernClassPair& c : k.ClassPairs()) {
        const auto& firsts = k.FirstClassGlyphs(c);
        const auto& seconds = k.SecondClassGlyphs(c);
        if (!firsts.empty() && !seconds.empty())
            k.ValueOf(firsts.front(), seconds.back());
    }
    if (!k.Editable())
        return 0;
    std::string why;
    const uint16_t l = size > 0 ? data[0] : 1, r = size > 1 ? data[1] : 2;
    if (!k.SetPair(l, r, -77, why))
        return 0;
    if (!k.Pairs().empty()) {
        const uint32_t key = k.Pairs()[k.Pairs().size() / 2];
        k.DeletePair(uint16_t(key >> 16), uint16_t(key), why);
    }
    const int32_t want = k.ValueOf(l, r).value;
    ovl::Bytes out;
    if (!k.Write(out, why))
        return 0;
    TGposKerning back;
    if (!back.Read(out, {}, kGlyphs) || back.ValueOf(l, r).value != want)
        std::abort();
    return 0;
}
