// The GPOS kern reader against HarfBuzz: for every pair of a set of Latin
// letters, digits and punctuation, the value TGposKerning gives equals the
// change hb-shape's kern feature makes to the pair's advance.
// usage: gpos_kern_vs_hb FONT...
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "font/font.h"
#include "font/kerning.h"

namespace {

// Each line's glyph ids and advance sum, from hb-shape's text output
// "[36=0+1270|57=1+1401]".
struct TShaped {
    std::vector<int> glyphs;
    long advance = 0;
};

// Runs hb-shape once over the whole file of pairs, so entry i of the result belongs to line i of
// the file. With kern false the kern feature is switched off, and the difference between the two
// runs is what kerning adds to each pair.
std::vector<TShaped> Shape(const std::string& font, const std::string& lines, bool kern) {
    const std::string cmd =
        "hb-shape '" + font + "' --no-glyph-names --text-file='" + lines + "'" + (kern ? "" : " --features=-kern");
    std::vector<TShaped> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        TShaped s;
        std::string line(buf);
        size_t at = 0;
        // Each '[' or '|' opens a glyph entry: stoi reads the id up to '=', and the number after
        // the next '+' is that glyph's advance. "[36=0+1270|57=1+1401]" gives glyphs {36, 57} and
        // advance 2671.
        while ((at = line.find_first_of("[|", at)) != std::string::npos) {
            ++at;
            s.glyphs.push_back(std::stoi(line.substr(at)));
            const size_t plus = line.find('+', at);
            if (plus == std::string::npos)
                break;
            s.advance += std::stol(line.substr(plus + 1));
        }
        out.push_back(s);
    }
    pclose(p);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Any byte at or above 0xC0 is taken to start a two-byte UTF-8 sequence and every other byte
    // to be a character on its own, so the string may hold only one- and two-byte characters.
    const std::string chars = "AVTWYLPFKRXOo.,-avywetrkxQJ7\xC3\x84\xC3\xA9";  // and Ä é
    std::vector<std::string> letters;
    for (size_t i = 0; i < chars.size();) {
        const size_t n = (uint8_t(chars[i]) >= 0xC0) ? 2 : 1;
        letters.push_back(chars.substr(i, n));
        i += n;
    }
    // The process id in the name keeps runs that happen at the same time apart.
    const std::string lines = "/tmp/gpos_kern_vs_hb_" + std::to_string(getpid()) + ".txt";
    {
        // The stream is closed at the end of this block, so the file is complete before hb-shape
        // reads it.
        std::ofstream f(lines);
        for (const std::string& a : letters)
            for (const std::string& b : letters)
                f << a << b << "\n";
    }
    int failures = 0;
    for (int k = 1; k < argc; ++k) {
        ovl::TFTfont font;
        if (!font.LoadFromFile(argv[k])) {
            std::printf("FAIL: cannot read %s\n", argv[k]);
            ++failures;
            continue;
        }
        const ovl::TFontKerning kerning(font);
        if (!kerning.Gpos().Editable()) {
            std::printf("FAIL: %s: no GPOS kerning read (%s)\n", argv[k], kerning.Gpos().Why().c_str());
            ++failures;
            continue;
        }
        const std::vector<TShaped> with = Shape(argv[k], lines, true), without = Shape(argv[k], lines, false);
        // The pairing by index only holds when both runs give one line per pair, letters squared
        // in all.
        if (with.size() != letters.size() * letters.size() || without.size() != with.size()) {
            std::printf("FAIL: %s: hb-shape gave %zu lines\n", argv[k], with.size());
            ++failures;
            continue;
        }
        int kerned = 0, wrong = 0;
        for (size_t i = 0; i < with.size(); ++i) {
            // Pairs that shaped to other than two glyphs, or whose glyphs changed when kern was
            // switched on, have no single pair value to compare.
            if (with[i].glyphs.size() != 2 || with[i].glyphs != without[i].glyphs)
                continue;
            const long hb = with[i].advance - without[i].advance;
            const long ours = kerning.Gpos().ValueOf(uint16_t(with[i].glyphs[0]), uint16_t(with[i].glyphs[1])).value;
            kerned += hb != 0;
            // Every mismatch is counted, but only the first five are printed.
            if (hb != ours && ++wrong <= 5)
                std::printf("  %s: glyphs %d %d: HarfBuzz %ld, read %ld\n", argv[k], with[i].glyphs[0],
                            with[i].glyphs[1], hb, ours);
        }
        std::printf("%s: %zu pairs, %d kerned, %d read otherwise\n", argv[k], with.size(), kerned, wrong);
        // A font in which no pair is kerned also fails, since then the comparison proves nothing.
        if (wrong || kerned == 0)
            ++failures;
    }
    std::remove(lines.c_str());
    return failures ? 1 : 0;
}
