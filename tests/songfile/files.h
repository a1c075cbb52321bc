/*
 * Copies files to and from strings in binary mode, so CRLF line ends stay intact.
 */
#pragma once
// Whole files for the song file tests.
#include <fstream>
#include <sstream>
#include <string>

inline std::string readAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened gives an empty string.
    ss << f.rdbuf();
    return ss.str();
}

inline void writeAll(const std::string &path, const std::string &bytes)
{
    // Opening truncates what the file held.
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}
