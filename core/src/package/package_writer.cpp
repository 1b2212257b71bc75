#include "package_writer.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "file_io.hpp"
#include "package_reader.hpp"
#include "zip_writer.hpp"

namespace zandrel {
namespace {

// What becomes of one input entry; the one place that decides it.
enum class EntryAction { Skip, Replace, ReplaceWithFile, RecreateDirectory, WriteEmpty, Retime, CopyRaw };

const FilePart* file_part_named(const PackagePlan& plan, std::string_view name) {
    for (const FilePart& part : plan.file_parts)
        if (part.name == name) return &part;
    return nullptr;
}

EntryAction action_for(const ZipEntry& entry, const PackagePlan& plan) {
    if (plan.removed.contains(entry.name)) return EntryAction::Skip;
    if (file_part_named(plan, entry.name)) return EntryAction::ReplaceWithFile;
    if (plan.replaced.contains(entry.name) || plan.replaced_compressed.contains(entry.name))
        return EntryAction::Replace;
    const bool retimes = plan.mode == WriteMode::ReEncode || plan.mode == WriteMode::Delete;
    if (entry.is_directory() && plan.mode == WriteMode::Delete) return EntryAction::WriteEmpty;
    if (entry.is_directory() && plan.mode != WriteMode::ReplaceParts) return EntryAction::RecreateDirectory;
    return retimes ? EntryAction::Retime : EntryAction::CopyRaw;
}

// A part written anew is padded to end where the raw copies after it run at
// full speed only when those copies are long enough to repay up to 64 KiB of
// padding (at most about 3% of them): after every one of many small parts,
// the padding would outweigh the parts themselves.
constexpr std::uint64_t min_aligned_run = 2 << 20;

// For each entry, the input offset of the run of raw copies (re-timed ones
// included) that directly follows it in the output, if one does and it is
// long enough to be worth aligning with.
std::vector<std::optional<std::uint64_t>> aligned_run_offsets(const ZipReader& input, const PackagePlan& plan) {
    std::vector<std::optional<std::uint64_t>> next(input.entry_count());
    std::optional<std::uint64_t> following;
    std::uint64_t run_bytes = 0;
    bool next_entry_copied = false;  // so this entry's copy joins its run
    for (std::size_t index = input.entry_count(); index-- > 0;) {
        next[index] = run_bytes >= min_aligned_run ? following : std::nullopt;
        const ZipEntry& entry = input.entry(index);
        const EntryAction action = action_for(entry, plan);
        if (action == EntryAction::CopyRaw || action == EntryAction::Retime) {
            following = entry.local_header_offset;
            run_bytes = (next_entry_copied ? run_bytes : 0) + entry.compressed_size;
            next_entry_copied = true;
        } else if (action == EntryAction::Skip) {
            next_entry_copied = false;  // the run after the gap still follows in the output
        } else {
            following.reset();
            run_bytes = 0;
            next_entry_copied = false;
        }
    }
    return next;
}

// Stored parts stream from the file; a Deflate part is read whole first.
Status write_file_part(const FilePart& part, const NewEntryOptions& options, ZipWriter& writer) {
    NewEntryOptions written = options;
    written.method = part.method;
    if (part.method == zip_method_stored)
        return writer.add_stored_entry_streamed(part.name, part.source.size(), part.source, written);
    ZANDREL_TRY(const std::string content, part.source.read_all());
    return writer.add_entry(part.name, content, written);
}

Status write_input_entry(const ZipReader& input, const OpenedEntry& opened, EntryAction action,
                         const PackagePlan& plan, std::optional<std::uint64_t> next_raw_copy, ZipWriter& writer) {
    const ZipEntry& entry = input.entry(opened.index);
    const NewEntryOptions rewrite{entry.method, 0x0021, 0x0000};
    switch (action) {
        case EntryAction::Replace: {
            NewEntryOptions replaced = rewrite;
            replaced.end_aligned_with = next_raw_copy;
            if (const auto compressed = plan.replaced_compressed.find(entry.name);
                compressed != plan.replaced_compressed.end())
                return writer.add_compressed_entry(entry.name, compressed->second, replaced);
            return writer.add_entry(entry.name, plan.replaced.find(entry.name)->second, replaced);
        }
        case EntryAction::ReplaceWithFile: {
            NewEntryOptions replaced = rewrite;
            replaced.end_aligned_with = next_raw_copy;
            return write_file_part(*file_part_named(plan, entry.name), replaced, writer);
        }
        case EntryAction::RecreateDirectory: return writer.add_directory(entry.name, rewrite);
        case EntryAction::WriteEmpty: return writer.add_entry(entry.name, "", rewrite);
        case EntryAction::Retime: return writer.copy_with_new_timestamp(input, opened, rewrite);
        case EntryAction::CopyRaw: return writer.copy_raw(input, opened);
        case EntryAction::Skip: break;
    }
    return {};
}

// Writes the input entries in order, stopping at the first that fails. The
// entries written are opened together first: their local headers lie close
// together, and reading them one by one costs a read each.
Status write_input_entries(const ZipReader& input, const PackagePlan& plan, ZipWriter& writer,
                           PackageFacts& facts) {
    const auto next_raw_copy = aligned_run_offsets(input, plan);
    std::vector<std::size_t> written;
    std::vector<EntryAction> actions;
    for (std::size_t index = 0; index < input.entry_count(); ++index) {
        const EntryAction action = action_for(input.entry(index), plan);
        if (action == EntryAction::Skip) continue;
        written.push_back(index);
        actions.push_back(action);
    }
    const std::vector<Result<OpenedEntry>> opened = input.open_entries(written);
    for (std::size_t i = 0; i < written.size(); ++i) {
        update_package_facts(input.entry(written[i]).name, facts);
        if (!opened[i]) return opened[i].error();
        ZANDREL_CHECK(write_input_entry(input, *opened[i], actions[i], plan, next_raw_copy[written[i]], writer));
    }
    return {};
}

}  // namespace

Result<WrittenPackage> write_package(const ZipReader& input, const std::string& output_path,
                                     const PackagePlan& plan) {
    ZANDREL_CHECK(create_parent_directories(output_path));
    ZANDREL_TRY(OutputFile output, OutputFile::create(output_path));
    ZipWriter writer(output.fd());
    PackageFacts facts;

    ZANDREL_CHECK(write_input_entries(input, plan, writer, facts));

    const NewEntryOptions new_part{};
    for (const auto& [name, content] : plan.appended) {
        update_package_facts(name, facts);
        ZANDREL_CHECK(writer.add_entry(name, content, new_part));
    }
    for (const FilePart& part : plan.file_parts) {
        const auto index = input.find(part.name);
        if (index && action_for(input.entry(*index), plan) == EntryAction::ReplaceWithFile) continue;
        update_package_facts(part.name, facts);
        ZANDREL_CHECK(write_file_part(part, new_part, writer));
    }
    ZANDREL_CHECK(writer.finish());
    return WrittenPackage{std::move(output), facts};
}

Result<WrittenPackage> write_package_with_replaced_part(const ZipReader& input,
                                                        const std::string& output_path,
                                                        const std::string& part_name,
                                                        std::string content) {
    PackagePlan plan;
    plan.mode = WriteMode::ReplaceParts;
    plan.replaced.emplace(part_name, std::move(content));
    return write_package(input, output_path, plan);
}

namespace {

Status copy_file_contents(const std::string& input_path, int output_fd) {
    ZANDREL_TRY(SourceFile input, SourceFile::open(input_path));
    return input.read_chunks(
        [output_fd](std::string_view chunk) { return write_all(output_fd, chunk.data(), chunk.size()); });
}

}  // namespace

Result<PackageManifest> roundtrip_package(const std::string& input_path,
                                          const std::string& output_path) {
    ZANDREL_CHECK(create_parent_directories(output_path));
    ZANDREL_TRY(OutputFile output, OutputFile::create(output_path));
    ZANDREL_CHECK(copy_file_contents(input_path, output.fd()));
    // a package that cannot be inventoried leaves the output path as it was
    ZANDREL_TRY(PackageManifest manifest, inspect_package(input_path));
    manifest.path = output_path;
    return commit_output(output, std::move(manifest));
}

}  // namespace zandrel
