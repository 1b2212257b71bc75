// Finding an image the package already holds, so the same picture added
// twice is stored once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"
#include "source_file.hpp"
#include "zip_reader.hpp"

namespace zandrel {

// The first entry, in central-directory order, named "ppt/media/image*"
// + "." + `extension` (at least 15 bytes) whose content equals the file's.
// Size and CRC-32 from the central directory rule out almost every entry;
// only entries equal in both are inflated and compared by SHA-256 with the
// file, whose digest is computed once, on the first such entry. None when
// no entry matches. Errors: Zip when a candidate cannot be opened, Io when
// it or the file cannot be read.
Result<std::optional<std::string>> find_identical_image(const ZipReader& archive, const SourceFile& image,
                                                        std::string_view extension);

// CRC-32 of a file's whole content. Io as `SourceFile::read_chunks`.
Result<std::uint32_t> source_crc32(const SourceFile& file);

}  // namespace zandrel
