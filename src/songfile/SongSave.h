#pragma once
// Writing a file so that a failed save never costs the file already on disk.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace songfile {

// The write step, replaceable so a test can make it fail midway.
using WriteFn = size_t (*)(const void *data, size_t size, size_t count, std::FILE *f);

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it over `path`.
// On failure the old file stays as it was, the temporary file is removed and `error` says why.
bool saveReplacing(const std::string &path, std::string_view bytes, std::string &error,
                   WriteFn writeFn = &std::fwrite);

}  // namespace songfile
