// Writing an output package in one pass from an input package and a plan of
// what changes. Entries keep their input order; new parts come last. The
// package is written to an `OutputFile` and put in place by `commit_output`
// only once the operation's result record is built, so a failure, at any
// point before, leaves whatever was at the output path untouched.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "json_output.hpp"
#include "output_file.hpp"
#include "package_records.hpp"
#include "request_fields.hpp"
#include "result.hpp"
#include "source_file.hpp"
#include "zip_reader.hpp"
#include "zip_writer.hpp"

namespace zandrel {

enum class WriteMode {
    // Untouched entries (directory entries too) are copied raw.
    ReplaceParts,
    // Directory entries are re-created; untouched file entries are copied raw.
    PatchAndAppend,
    // Directory entries are re-created; every untouched file entry gets the
    // 1980-01-01 timestamp under a fresh header, its compressed bytes and CRC
    // kept as stored, neither inflated nor recompressed: such an entry is as
    // sound as the input's, and whoever reads the output checks its CRC.
    ReEncode,
    // As ReEncode, but directory entries are written as empty entries and the
    // removed parts are skipped.
    Delete,
};

// A part whose content is a caller's file. Stored parts stream through a
// bounded buffer; Deflate reads the file whole first (for small files only).
struct FilePart {
    std::string name;
    SourceFile source;
    std::uint16_t method = zip_method_stored;
};

struct PackagePlan {
    WriteMode mode = WriteMode::ReplaceParts;
    // Parts written anew in place, keeping their input compression method.
    std::map<std::string, std::string, std::less<>> replaced;
    // Parts written anew in place from data compressed ahead, with the input
    // entry's method (`compress_entry_data`), so that callers can compress on
    // their own threads.
    std::map<std::string, CompressedEntryData, std::less<>> replaced_compressed;
    // Input entries left out of the output (and not counted).
    std::set<std::string, std::less<>> removed;
    // New parts appended after the input entries, Deflate, in this order.
    std::vector<std::pair<std::string, std::string>> appended;
    // Parts from files: in place of the input entry of the same name when
    // there is one that is not removed (its method replaced by the part's),
    // otherwise appended after `appended`, in this order.
    std::vector<FilePart> file_parts;
};

// A package written in full and not yet at its output path.
struct WrittenPackage {
    OutputFile output;
    PackageFacts facts;
};

// Creates the output's parent directories and writes the package. Errors: Io
// for directories, the output file (`OutputFile::create`) and entry data; Zip
// for opening an input entry, starting or copying an output entry (a name
// written twice) and finishing the archive.
Result<WrittenPackage> write_package(const ZipReader& input, const std::string& output_path,
                                     const PackagePlan& plan);

// Raw copy of the input with one part's content replaced; a part name that is
// not in the package changes nothing.
Result<WrittenPackage> write_package_with_replaced_part(const ZipReader& input,
                                                        const std::string& output_path,
                                                        const std::string& part_name,
                                                        std::string content);

// Puts the output in place and returns the operation's result record. The
// record is complete, and known to print as JSON, before the rename, which is
// the last step that can fail: a call never reports failure for an output it
// put in place. InvalidInput "result cannot be written as JSON: {message}"
// (`json_print_error`, e.g. for an output path that is not UTF-8) or Io from
// `OutputFile::commit`, the output path untouched in both cases.
template <class Record>
Result<Record> commit_output(OutputFile& output, Record record) {
    if (std::optional<std::string> error = json_print_error(Json(record)))
        return ZandrelError::invalid_input("result cannot be written as JSON: " + *error);
    ZANDREL_CHECK(output.commit());
    return record;
}

// Byte-for-byte copy of the input file, and the input's manifest reporting the
// output path. Errors: Io for directories, the output file and the copy;
// those of `inspect_package`, then of `commit_output`.
Result<PackageManifest> roundtrip_package(const std::string& input_path,
                                          const std::string& output_path);

struct RoundtripPackage {
    Path input, output;
    static constexpr auto fields =
        field_table(field("input", &RoundtripPackage::input), field("output", &RoundtripPackage::output));
};
inline Result<PackageManifest> roundtrip_package(const RoundtripPackage& request) {
    return roundtrip_package(request.input, request.output);
}

}  // namespace zandrel
