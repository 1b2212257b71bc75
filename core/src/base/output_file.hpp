// Output packages are built in a file of their own and put in place by one
// rename only once complete, so a failure, or the process being killed,
// never leaves a partial package at the output path, and writing over the
// input package is safe. The data is not synced to disk: the rename does not
// protect against a power loss or a system crash.
//
// The file is created without a name (O_TMPFILE) in the directory of the
// file it will replace, so a process killed while writing leaves nothing
// behind. At commit it is linked under a temporary name and renamed over the
// output at once; a kill between those two calls, a window of two system
// calls, leaves that named file. Where the file system has no O_TMPFILE the
// file is named ("." + the output's name + "." + six random characters) from
// the start and removed on failure, but not when the process is killed.
//
// An output path that is a symbolic link is followed (a chain too, at most
// 40 links): the file it leads to is replaced and the link stays. A dangling
// link creates the file it names. The replacement keeps the mode of the file
// it replaces, and its owner and group where the process may set them; a new
// file gets 0666 less the umask.
#pragma once

#include <string>

#include "result.hpp"

namespace zandrel {

// Creates the parent directories of `path` (mode 0777 before umask). Io error.
Status create_parent_directories(const std::string& path);

// How the file is held while it is written. Named is what happens anyway on a
// file system without O_TMPFILE; choosing it serves tests of that case.
enum class TemporaryFile { Unnamed, Named };

class OutputFile {
public:
    // Creates the file in the directory of the file the output path leads to.
    // Io errors, with the operating system's text ("No such file or
    // directory" for an empty path or a missing directory, "Is a directory"
    // for a directory or a path ending in "/", ".", "..", "Too many levels of
    // symbolic links"), or "not a regular file: {path}" for an existing FIFO,
    // socket or device, which is left alone.
    static Result<OutputFile> create(const std::string& path, TemporaryFile temporary = TemporaryFile::Unnamed);

    OutputFile(OutputFile&&) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile();  // discards the file unless committed

    int fd() const;
    // Closes the file and renames it over the output; after that rename
    // nothing is left to fail. Io error, the output path then untouched;
    // "Bad file descriptor" when called twice.
    Status commit();

private:
    OutputFile(std::string target, std::string temp_path, int fd);
    Status link_unnamed_file();

    std::string target_;     // the output path with symbolic links followed
    std::string temp_path_;  // the file's name beside the target; empty while it has none
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace zandrel
