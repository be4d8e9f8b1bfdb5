#pragma once
// Whole reads and writes on a file descriptor: retried after signals and short counts, failures raised
// as run-time errors (61 disk full, 70, 57, ...).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qb {

// Reads up to count bytes at offset; fewer only at the end of the file.
std::size_t ReadAt(int fd, char* into, std::size_t count, std::int64_t offset);
// Writes every byte at offset.
void WriteAt(int fd, std::string_view bytes, std::int64_t offset);
// Writes every byte at the file's current position.
void WriteAll(int fd, std::string_view bytes);

} // namespace qb
