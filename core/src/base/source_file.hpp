// A file the caller hands over for the package to store (a picture, a movie,
// an embedded object), or bytes built into the library. Content is read in
// chunks, so a file of any size passes through a bounded buffer and is never
// held whole unless a caller asks for that.
//
// A file must be a regular file (checked with fstat on the opened
// descriptor): a FIFO, a device or a directory could block, never end, or
// read differently each time. Its size is taken when it is opened, and every
// read must find exactly that many bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "result.hpp"

namespace zandrel {

using ChunkSink = std::function<Status(std::string_view chunk)>;

class SourceFile {
public:
    // Io with the system's text ("No such file or directory", ...), or
    // "not a regular file: {path}".
    static Result<SourceFile> open(const std::string& path);
    // Bytes that outlive every use of the object (a constant of the program).
    static SourceFile from_static_bytes(std::string_view bytes);

    std::uint64_t size() const;
    // The path as given; "" for static bytes.
    const std::string& path() const;

    // The content from its start in chunks of at most 1 MiB, each handed to
    // `sink`; stops at the sink's first error and returns it. Io with the
    // system's text, or "{path} changed while it was read" when the file now
    // holds fewer or more bytes than it did when opened.
    Status read_chunks(const ChunkSink& sink) const;
    // At most `count` bytes from the start.
    Result<std::string> head(std::size_t count) const;
    // The whole content, for parts that are built in memory. Io as above.
    Result<std::string> read_all() const;

private:
    struct Source;
    explicit SourceFile(std::shared_ptr<const Source> source);
    std::shared_ptr<const Source> source_;  // shared: copies read the same open file
};

}  // namespace zandrel
