// Positioned reads and complete writes on file descriptors, retried on EINTR
// and short transfers. Errors are Io with the operating system's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "result.hpp"

namespace zandrel {

// The operating system's text for an errno value, e.g. "No such file or directory".
std::string system_error_text(int error_number);

// Reads `size` bytes at `offset` into `out`, fewer only where the file ends;
// returns how many. Io error on failure.
Result<std::size_t> read_up_to_at(int fd, char* out, std::size_t size, std::uint64_t offset);

// Reads exactly `size` bytes at `offset` into `out`. Io error on failure, or
// "unexpected end of file" when the file is shorter.
Status read_exact_at(int fd, char* out, std::size_t size, std::uint64_t offset);

// Writes all `size` bytes at the descriptor's current position. Io error.
Status write_all(int fd, const char* data, std::size_t size);

// Writes all `size` bytes at `offset`, leaving the descriptor's position
// where it was. Io error.
Status write_all_at(int fd, const char* data, std::size_t size, std::uint64_t offset);

// Copies `size` bytes at `offset` of `in_fd` to `out_fd`'s current position
// inside the kernel where the file systems allow it. Returns how many bytes
// were copied that way (the caller copies the rest itself), or an Io error.
// A long copy runs about a third faster (large page-cache folios) when it
// starts at a multiple of `kernel_copy_alignment` in the input and at the same
// place within that block in the output: the bytes up to the input's next
// multiple go first, on their own, and the writer places entries so that
// output and input offsets agree within the block. A copy of 1 MiB or more
// whose offsets disagree within a page, which no file system can share or
// align, is spliced through a pipe of 1 MiB instead of copy_file_range's
// 64 KiB, which writes the output's pages about a fifth faster.
inline constexpr std::uint64_t kernel_copy_alignment = 64 << 10;

Result<std::uint64_t> copy_in_kernel(int in_fd, std::uint64_t offset, std::uint64_t size, int out_fd);

}  // namespace zandrel
