#pragma once
// The lines of a text file: split at LF, one CR before it dropped, no empty line after a final
// line end.
#include <string_view>
#include <vector>

namespace songfile {

inline std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.push_back(l);
        start = next;
    }
    return lines;
}

}  // namespace songfile
