// ots-sanitize's verdict on a font file and its messages (its WARNING and
// ERROR lines). The exit status alone stays 0 when it drops a whole table,
// so the checks compare the messages with those of the original font.
#pragma once

#include <cstdio>
#include <set>
#include <string>

struct OtsResult {
    bool ok = false;
    std::set<std::string> messages;
};

inline OtsResult Ots(const std::string& path) {
    OtsResult r;
    const std::string cmd = "ots-sanitize '" + path + "' /dev/null 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        if (!s.empty())
            r.messages.insert(s);
    }
    r.ok = pclose(p) == 0;
    return r;
}
