// Positioned reads and complete writes on file descriptors, retried on EINTR
// and short transfers. Errors are Io with the operating system's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// Bytes that take the place of as many input bytes in a copy; `at` counts
// from the copy's start.
struct CopyPatch {
    std::uint64_t at = 0;
    std::string_view bytes;
};

// The copy `copy_in_kernel` splices through a pipe of its own (1 MiB or more,
// offsets that disagree within a page), with `patches` (in order, apart,
// inside the copy) put in place of the input's bytes on the way: there they
// cost next to nothing, where a write over the copied bytes afterwards costs
// microseconds against a large page-cache folio. True when done; false, with
// nothing written, for a copy that goes otherwise, which the caller then
// copies and patches itself. Io error.
Result<bool> copy_patched_in_kernel(int in_fd, std::uint64_t offset, std::uint64_t size, int out_fd,
                                    std::span<const CopyPatch> patches);

}  // namespace zandrel
