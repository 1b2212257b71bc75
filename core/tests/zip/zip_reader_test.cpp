/*
 * Tests ZipReader against real decks and hand-built archives, checking that each entry opens and
 * reads alike whichever path is used and that damaged archives fail with one exact message. The
 * helpers at the top drive the reader in three ways: read_everything opens each entry alone, opens
 * it to read, or hands every index to read_entries, and stops at the first failure; read_every_way
 * runs all three and names any way that differs in message or bytes;
 * opened_one_by_one_and_together compares open_entry with open_every_entry and open_entries.
 * Archives are built from RawEntry records that tests spoil field by field, written into a
 * TempDir, then reopened by path. Entries are addressed by directory index, and open_entry or
 * open_entry_to_read comes before read_entry or stream_entry.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <numeric>
#include <thread>

#include "sha256.hpp"
#include "zip_format.hpp"
#include "zip_reader.hpp"
#include "zip_test_support.hpp"
#include "zip_writer.hpp"

namespace zandrel {
namespace {

using namespace testing;

// An error reduced to its kind and detail, so that results of different reading paths can be
// returned as plain values and turned back into display text by describe.
struct Failure {
    ErrorKind kind;
    std::string detail;
};

// How an entry is opened before it is read: alone, with its bytes, or along
// with every other entry (`read_entries`).
enum class Opening { Alone, ToRead, Together };

// Indices 0 to entry_count()-1 in directory order, e.g. {0, 1, 2} for three entries; used to ask
// the batch calls for every entry.
std::vector<std::size_t> every_index(const ZipReader& reader) {
    std::vector<std::size_t> indices(reader.entry_count());
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    return indices;
}

// Opens the archive and reads every entry; the first failure, if any.
std::optional<Failure> read_everything(const std::string& path, std::vector<std::string>* contents = nullptr,
                                       Opening opening = Opening::Alone) {
    auto reader = ZipReader::open(path);
    // A failure to open the archive itself is reported like an entry failure, so callers see one
    // text whichever stage failed.
    if (!reader) return Failure{reader.error().kind, reader.error().detail};
    if (opening == Opening::Together) {
        // read_entries returns one result per index in the order asked; they are checked in that
        // order, so the first failure by index wins and contents holds only the entries read
        // before it.
        for (auto& content : reader->read_entries(every_index(*reader))) {
            if (!content) return Failure{content.error().kind, content.error().detail};
            if (contents) contents->push_back(*content);
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < reader->entry_count(); ++i) {
        // Both opening calls feed the same read_entry, so Alone and ToRead differ only in how the
        // entry was opened.
        auto opened = opening == Opening::Alone ? reader->open_entry(i) : reader->open_entry_to_read(i);
        if (!opened) return Failure{opened.error().kind, opened.error().detail};
        auto content = reader->read_entry(*opened);
        if (!content) return Failure{content.error().kind, content.error().detail};
        if (contents) contents->push_back(*content);
    }
    return std::nullopt;
}

// Maps no failure to the word "success" and a failure to the text ZandrelError::display gives,
// e.g. "zip error: entries overlap", so tests can compare against literal strings.
std::string describe(const std::optional<Failure>& failure) {
    if (!failure) return "success";
    return ZandrelError{failure->kind, failure->detail}.display();
}

// What reading every entry gives, opened alone, opened to read and read all
// together: one text when all agree on the failure and on every byte read,
// else each way's.
std::string read_every_way(const std::string& path, std::vector<std::string>* contents = nullptr) {
    std::vector<std::string> alone;
    // Opening alone is the reference: its text starts the result and its bytes are the ones copied
    // out to the caller.
    const std::string described = describe(read_everything(path, &alone, Opening::Alone));
    if (contents) *contents = alone;
    std::string differences;
    const std::pair<Opening, std::string> other_ways[] = {{Opening::ToRead, "opened to read"},
                                                          {Opening::Together, "together"}};
    for (const auto& [opening, label] : other_ways) {
        std::vector<std::string> read;
        const std::string described_this_way = describe(read_everything(path, &read, opening));
        // A way is named only when its text or its bytes differ from the reference; e.g. if only
        // read_entries fails, the result is "success | together: zip error: ...", and if all agree
        // it is just "success".
        if (described_this_way != described || read != alone)
            differences += " | " + label + ": " + described_this_way;
    }
    return described + differences;
}

// What opening every entry gives, one `open_entry` at a time in directory
// order, and by `open_every_entry` and `open_entries`, which read nearby
// headers together (both texts when those two differ). Every entry that
// `open_entries` opens must lie where `open_entry` finds it.
std::pair<std::string, std::string> opened_one_by_one_and_together(const std::string& path) {
    auto reader = ZipReader::open(path);
    // An archive that does not open gives the same text in both halves, so tests expecting only
    // that the halves match still hold, while tests naming a message see it.
    if (!reader) return {reader.error().display(), reader.error().display()};
    std::string one_by_one = "success";
    // The loop condition stops at the first entry open_entry refuses, so one_by_one holds that
    // entry's error text.
    for (std::size_t i = 0; i < reader->entry_count() && one_by_one == "success"; ++i)
        if (auto opened = reader->open_entry(i); !opened) one_by_one = opened.error().display();
    const Status every = reader->open_every_entry();
    std::string together = every ? "success" : every.error().display();
    // an entry `open_entries` opens must lie where `open_entry` finds it
    std::string first_failure = "success";
    const auto opened = reader->open_entries(every_index(*reader));
    // Each result of open_entries is compared with a fresh open_entry of the same index, since
    // every_index makes position and index agree; the loop stops at the first disagreement or
    // failure.
    for (std::size_t i = 0; i < opened.size() && first_failure == "success"; ++i) {
        const auto alone = reader->open_entry(i);
        // Two results match when both fail, or both succeed with the same data range; the texts of
        // two failures are compared on the next branch, not here.
        if (opened[i].ok() != alone.ok() ||
            (alone && (opened[i]->data_offset != alone->data_offset || opened[i]->data_end != alone->data_end)))
            first_failure = "entry " + std::to_string(i) + " opened unlike open_entry";
        else if (!opened[i])
            first_failure = opened[i].error().display();
    }
    // open_entries is named only when its first failure differs from open_every_entry's, so
    // {"success", "success"} means the one-by-one, whole-directory and batch openings all agreed.
    if (first_failure != together) together += " | open_entries: " + first_failure;
    return {one_by_one, together};
}

TEST(ZipReaderCorpus, EveryEntryMatchesPythonZipfile) {
    ZANDREL_REQUIRE_CORPUS();
    // The comparison runs python3; without it on the PATH the test is skipped rather than failed.
    if (!tool_available("python3")) GTEST_SKIP() << "python3 not found";
    TempDir temp;
    std::string ours;
    std::vector<std::string> decks;
    for (const auto& deck : valid_corpus_decks()) {
        SCOPED_TRACE(deck.string());
        decks.push_back(deck.string());
        // Each deck adds a header line and one tab-separated line per entry of index, size and
        // SHA-256 of the bytes read; python_entry_digests must print the same layout for the final
        // comparison to hold.
        ours += "== " + deck.string() + "\n";
        auto reader = ZipReader::open(deck.string());
        ASSERT_TRUE(reader.ok()) << reader.error().display();
        for (std::size_t i = 0; i < reader->entry_count(); ++i) {
            // Opening and reading go through open_entry and read_entry only; the other paths are
            // covered by EntriesReadOrOpenedTogetherAreAsWhenReadAlone.
            auto opened = reader->open_entry(i);
            ASSERT_TRUE(opened.ok()) << opened.error().display();
            auto content = reader->read_entry(*opened);
            ASSERT_TRUE(content.ok()) << content.error().display();
            // The bytes read must number exactly what the central directory declares for the
            // entry.
            EXPECT_EQ(content->size(), reader->entry(i).uncompressed_size);
            ours += std::to_string(i) + "\t" + std::to_string(content->size()) + "\t" + sha256_hex(*content) + "\n";
            // find returns the index of an entry with that name, which need not be i but is never
            // a later one, and that entry must carry the same name.
            const auto found = reader->find(reader->entry(i).name);
            ASSERT_TRUE(found.has_value());
            EXPECT_LE(*found, i);
            EXPECT_EQ(reader->entry(*found).name, reader->entry(i).name);
        }
    }
    // One string comparison covers every deck, so a single wrong digest shows as a difference at
    // that deck's line.
    EXPECT_EQ(ours, python_entry_digests(decks, temp));
}

TEST(ZipReaderCorpus, Zip64AndOddDatesAreRead) {
    ZANDREL_REQUIRE_CORPUS();
    // A deck whose central records keep sizes and offsets in ZIP64 extra fields; the flags and
    // values below show the reader took them from there.
    auto zip64 = ZipReader::open((corpus_dir / "derived/derived__zip64__tika__testPPT_groups.pptx").string());
    ASSERT_TRUE(zip64.ok()) << zip64.error().display();
    const ZipEntry& first = zip64->entry(0);
    EXPECT_EQ(first.name, "[Content_Types].xml");
    EXPECT_TRUE(first.uncompressed_size_in_zip64 && first.compressed_size_in_zip64 &&
                first.local_header_offset_in_zip64);
    EXPECT_EQ(first.uncompressed_size, 0x0ff9u);
    EXPECT_EQ(first.compressed_size, 0x0211u);
    EXPECT_EQ(first.local_header_offset, 0u);
    EXPECT_EQ(zip64->entry(1).local_header_offset, 0x0256u);

    // A date field of zero, which names no real calendar day, must still open rather than fail.
    auto dated = ZipReader::open((corpus_dir / "ooxml-parser__merged_cells.pptx").string());
    ASSERT_TRUE(dated.ok()) << dated.error().display();
    EXPECT_EQ(dated->entry(0).dos_date, 0x0000);  // year 1980, month 0, day 0
}

// The text given for a file that starts like an OLE compound document; shared by the corpus rows
// and the hand-built cases.
constexpr std::string_view ole_message =
    "not a ZIP package: this looks like an encrypted or legacy binary (OLE) document";

TEST(ZipReaderCorpus, MalformedDecksOpenOrFailCleanly) {
    ZANDREL_REQUIRE_CORPUS();
    // Each malformed deck maps to what every reading way must give: "success" for decks the reader
    // tolerates, else the exact error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"aspose-examples__Add a comment to a slide.pptx", "success"},
        {"ooxml-parser__broken_slide_layout_file.pptx", "success"},
        {"ooxml-parser__picture_not_exist.pptx", "success"},
        {"phppresentation__Sample_01_Simple.pptx", "success"},
        {"poi__Divino_Revelado.pptx", "zip error: end of central directory record not found"},
        {"poi__clusterfuzz-testcase-minimized-POIFuzzer-5205835528404992.pptx",
         "zip error: central directory ends before its end record"},
        {"poi__clusterfuzz-testcase-minimized-POIXSLFFuzzer-6254434927378432.pptx",
         "zip error: end of central directory record not found"},
        {"python-pptx__missing_rels_item.pptx", "success"},
        {"tika__testPPT_protected_passtika.pptx", "zip error: " + std::string(ole_message)},
    };
    std::size_t listed = 0;
    // Counts the regular files in the malformed folder, so a deck added there without a row here
    // fails the test instead of going untested.
    for (const auto& item : std::filesystem::directory_iterator(corpus_dir / "malformed")) listed += item.is_regular_file();
    EXPECT_EQ(listed, cases.size()) << "a malformed deck is missing from this table";
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // read_every_way makes each row check all three reading ways at once, with any
        // disagreement appended to the text.
        EXPECT_EQ(read_every_way((corpus_dir / "malformed" / name).string()), expected);
    }
}

TEST(ZipReaderCorpus, EntriesReadOrOpenedTogetherAreAsWhenReadAlone) {
    ZANDREL_REQUIRE_CORPUS();
    for (const auto& deck : valid_corpus_decks()) {
        SCOPED_TRACE(deck.string());
        // Valid decks must read and open with no disagreement between any of the paths.
        EXPECT_EQ(read_every_way(deck.string()), "success");
        EXPECT_EQ(opened_one_by_one_and_together(deck.string()),
                  (std::pair<std::string, std::string>{"success", "success"}));
    }
}

TEST(ZipReader, OpenReportsMissingFilesAndDirectoriesWithTheSystemText) {
    TempDir temp;
    auto missing = ZipReader::open(temp.file("absent.pptx"));
    ASSERT_FALSE(missing.ok());
    // The detail after "io error: " is the system's text for the failed open, so a missing file
    // and a directory give different messages.
    EXPECT_EQ(missing.error().display(), "io error: No such file or directory");
    auto directory = ZipReader::open(temp.path().string());
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.error().display(), "io error: Is a directory");
}

TEST(ZipReader, FindsTheEndRecordBehindAComment) {
    // A comment may carry a fake end record whose directory would lie outside
    // the file; the real one before it must win, whether it lies among the
    // file's last few KiB or further back behind a long comment.
    std::string fake_end;
    // Builds a 22-byte end record: signature, eight zero bytes of disk numbers and counts, a
    // directory size and offset far past any test file, and an empty comment length.
    zip_format::append_u32(fake_end, zip_format::end_record_signature);
    fake_end += std::string(8, '\0');
    zip_format::append_u32(fake_end, 0x7fffffff);
    zip_format::append_u32(fake_end, 0x7fffffff);
    zip_format::append_u16(fake_end, 0);
    // Cases put the fake record amid, after and before filler, give a comment with no fake at all,
    // and fill the comment to 65535 bytes, the most its 16-bit length allows, with the fake at its
    // very end.
    const std::vector<std::string> comments = {
        "made by hand " + fake_end + " trailing words",
        std::string(10000, 'c') + fake_end + " trailing words",
        fake_end + std::string(5000, 'c'),
        std::string(4096, 'c'),
        std::string(65535 - fake_end.size(), 'c') + fake_end,
    };
    // an entry longer than the stretch read first, so that the end record
    // lies in it only when the comment is short
    const std::string long_text(8000, 'a');
    TempDir temp;
    for (const std::string& comment : comments) {
        // Each comment is written into the same two-entry archive, with the real end record just
        // before the comment.
        replace_file(temp.file("a.zip"),
                     raw_archive({stored_entry("a.txt", long_text), deflated_entry("b.xml", "<b/>")}, comment));
        std::vector<std::string> contents;
        // Failures are labelled with the comment's size, as the comment itself is too long to
        // print.
        EXPECT_EQ(describe(read_everything(temp.file("a.zip"), &contents)), "success") << comment.size();
        EXPECT_EQ(contents, (std::vector<std::string>{long_text, "<b/>"})) << comment.size();
    }
}

RawEntry utf8_named(std::string name, std::string content) {
    // A stored entry whose general-purpose flags carry only the UTF-8 name bit, so its name bytes
    // are read as UTF-8 instead of CP437.
    RawEntry entry = stored_entry(std::move(name), std::move(content));
    entry.flags = zip_format::flag_utf8_name;
    return entry;
}

TEST(ZipReader, NamesEqualIgnoringAsciiCaseAreRefused) {
    // Each row pairs an archive with the open result; the error names the later of the two
    // colliding entries, in its decoded UTF-8 form.
    const std::vector<std::pair<std::vector<RawEntry>, std::string>> cases = {
        {{stored_entry("x", "1"), stored_entry("y", "2"), stored_entry("x", "3")},
         "zip error: duplicate entry name x"},
        {{stored_entry("ppt/slides/slide1.xml", "1"), stored_entry("PPT/Slides/Slide1.XML", "2")},
         "zip error: duplicate entry name PPT/Slides/Slide1.XML"},
        {{stored_entry("ppt/", ""), stored_entry("Ppt/", "")}, "zip error: duplicate entry name Ppt/"},
        // one name stored twice: CP437 0x81 and UTF-8 C3 BC are both u-umlaut
        {{stored_entry("\x81.xml", "1"), utf8_named("\xC3\xBC.xml", "2")},
         "zip error: duplicate entry name \xC3\xBC.xml"},
        // only ASCII letters fold; '[' and '{', '@' and '`' differ in the bit
        // that case flips in letters
        {{utf8_named("\xC3\xA4.xml", "1"), utf8_named("\xC3\x84.xml", "2"), stored_entry("[a].xml", "3"),
          stored_entry("{a}.xml", "4"), stored_entry("@", "5"), stored_entry("`", "6"), stored_entry("a.xm", "7")},
         "success"},
    };
    TempDir temp;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        replace_file(temp.file("n.zip"), raw_archive(cases[i].first));
        EXPECT_EQ(describe(read_everything(temp.file("n.zip"))), cases[i].second);
    }
}

TEST(ZipReader, FindMatchesNamesExactly) {
    TempDir temp;
    // Duplicate detection ignores ASCII case but find does not: only the stored spelling is found,
    // and the empty name matches nothing.
    replace_file(temp.file("a.zip"), raw_archive({stored_entry("ppt/Slides/slide1.xml", "1"), stored_entry("y", "2")}));
    auto reader = ZipReader::open(temp.file("a.zip"));
    ASSERT_TRUE(reader.ok()) << reader.error().display();
    EXPECT_EQ(reader->find("ppt/Slides/slide1.xml"), std::optional<std::size_t>(0));
    EXPECT_EQ(reader->find("y"), std::optional<std::size_t>(1));
    EXPECT_EQ(reader->find("ppt/slides/slide1.xml"), std::nullopt);
    EXPECT_EQ(reader->find("Y"), std::nullopt);
    EXPECT_EQ(reader->find(""), std::nullopt);
}

TEST(ZipReader, NamesWithoutTheUtf8FlagAreCp437) {
    TempDir temp;
    std::string every_high_byte;
    // Collects all 128 bytes from 0x80 to 0xff, each of which CP437 maps to a character outside
    // ASCII.
    for (int byte = 0x80; byte <= 0xff; ++byte) every_high_byte.push_back(static_cast<char>(byte));
    replace_file(temp.file("c.zip"), raw_archive({stored_entry("ppt/media/" + every_high_byte, "1"),
                                                 utf8_named("ppt/media/\xC3\xBC.png", "2"),
                                                 stored_entry("plain.xml", "3")}));
    auto reader = ZipReader::open(temp.file("c.zip"));
    ASSERT_TRUE(reader.ok()) << reader.error().display();
    // cp437_name keeps the raw stored bytes while name holds their UTF-8 decoding; find works with
    // the decoded name.
    EXPECT_EQ(reader->entry(0).cp437_name, "ppt/media/" + every_high_byte);
    EXPECT_EQ(reader->entry(0).name_as_stored(), "ppt/media/" + every_high_byte);
    EXPECT_EQ(reader->find(reader->entry(0).name), std::optional<std::size_t>(0));
    EXPECT_EQ(reader->entry(1).name, "ppt/media/\xC3\xBC.png");
    EXPECT_EQ(reader->entry(2).name, "plain.xml");
    // cp437_name is empty both for a name flagged UTF-8 and for a plain ASCII name, so the two
    // concatenate to nothing.
    EXPECT_EQ(reader->entry(1).cp437_name + reader->entry(2).cp437_name, "");
    if (!tool_available("python3")) GTEST_SKIP() << "python3 not found";
    // Python's zipfile decodes such names as CP437 too
    const std::string out = temp.file("names.txt");
    // The one-liner writes the first name of namelist, encoded as UTF-8, into a file that must
    // match the reader's decoded name byte for byte.
    const std::string command = "python3 -c 'import zipfile,sys\n"
                                "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).namelist()[0].encode())' " +
                                shell_quote(temp.file("c.zip")) + " > " + shell_quote(out);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(reader->entry(0).name, read_file(out));
}

TEST(ZipReader, NamesFlaggedUtf8MustBeUtf8) {
    // Each bad name paired with the text the error shows: invalid bytes appear as \xNN escapes,
    // valid ones as they are.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bad\xC3(.xml", "bad\\xC3(.xml"},
        {"\xFF", "\\xFF"},
        {"cut\xE2\x82", "cut\\xE2\\x82"},
        {"\xED\xA0\x80.xml", "\\xED\\xA0\\x80.xml"},  // a surrogate
        {"\xC0\xAF", "\\xC0\\xAF"},                    // an overlong '/'
    };
    TempDir temp;
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(shown);
        // The valid entry written first makes the error come from the second record's name.
        replace_file(temp.file("u.zip"), raw_archive({stored_entry("a.xml", "1"), utf8_named(name, "2")}));
        EXPECT_EQ(describe(read_everything(temp.file("u.zip"))), "zip error: entry name is not valid UTF-8: " + shown);
    }
}

TEST(ZipReader, SharedReadersReadOnOtherThreadsAndOutliveTheFirst) {
    TempDir temp;
    std::vector<RawEntry> entries;
    std::vector<std::string> expected;
    // Sixteen deflated entries of 20000 to 20015 repeated letters plus their index, so no two
    // entries share their bytes.
    for (int i = 0; i < 16; ++i) {
        expected.push_back(std::string(20000 + i, static_cast<char>('a' + i)) + std::to_string(i));
        entries.push_back(deflated_entry("e" + std::to_string(i), expected.back()));
    }
    replace_file(temp.file("s.zip"), raw_archive(entries));
    auto first = ZipReader::open(temp.file("s.zip"));
    ASSERT_TRUE(first.ok()) << first.error().display();

    // every thread reads every entry through its own reader, all at once
    auto read_all = [&expected](const ZipReader& reader, std::vector<std::string>& mismatches) {
        // Four rounds over all sixteen entries per reader; any failure or wrong content is
        // recorded by entry name instead of asserted, so the threads themselves make no
        // assertions.
        for (std::size_t round = 0; round < 4; ++round)
            for (std::size_t i = 0; i < expected.size(); ++i) {
                auto opened = reader.open_entry(i);
                // An opening error is carried into content so that one check covers both steps.
                auto content = opened ? reader.read_entry(*opened) : Result<std::string>(opened.error());
                if (!content || *content != expected[i]) mismatches.push_back("e" + std::to_string(i));
            }
    };
    std::vector<std::vector<std::string>> mismatches(4);
    {
        std::vector<std::thread> threads;
        // Threads 1 to 3 each get a reader from share(), captured by value so it lives as long as
        // its thread; slot 0 is filled by the first reader on this thread at the same time.
        for (std::size_t t = 1; t < mismatches.size(); ++t)
            threads.emplace_back([&, t, shared = first->share()] { read_all(shared, mismatches[t]); });
        read_all(*first, mismatches[0]);
        // All threads are joined inside the block before their mismatch lists are inspected.
        for (auto& thread : threads) thread.join();
    }
    for (const auto& list : mismatches) EXPECT_EQ(list, std::vector<std::string>{});

    // A shared reader taken from a reader that then goes out of scope must still open and read the
    // last entry.
    std::optional<ZipReader> kept;
    {
        auto original = ZipReader::open(temp.file("s.zip"));
        ASSERT_TRUE(original.ok()) << original.error().display();
        kept.emplace(original->share());
    }
    auto opened = kept->open_entry(15);
    ASSERT_TRUE(opened.ok()) << opened.error().display();
    auto content = kept->read_entry(*opened);
    ASSERT_TRUE(content.ok()) << content.error().display();
    EXPECT_EQ(*content, expected[15]);
}

TEST(ZipReader, OpeningEveryEntryReportsTheFirstFailureInDirectoryOrder) {
    TempDir temp;
    std::vector<RawEntry> entries;
    // e1 and e3 are of one size, so swapping their headers makes no overlap
    for (int i = 0; i < 4; ++i) entries.push_back(stored_entry("e" + std::to_string(i), std::string(10 * (i % 2 + 1), 'x')));
    std::vector<std::uint32_t> offsets;
    std::uint32_t offset = 0;
    for (const RawEntry& entry : entries) {
        offsets.push_back(offset);
        offset += static_cast<std::uint32_t>(30 + entry.name.size() + entry.data.size());
    }
    // e1's record points at the last header and e3's at the second: both
    // are spoiled, so in file order e3 fails first, in directory order e1
    entries[1].local_signature = entries[3].local_signature = 0x12345678;
    entries[1].local_header_offset = offsets[3];
    entries[3].local_header_offset = offsets[1];
    replace_file(temp.file("order.zip"), raw_archive(entries));
    // Both paths must blame e1, the earlier entry in the directory, even though e3's record points
    // at the header that comes first in the file.
    const auto [one_by_one, together] = opened_one_by_one_and_together(temp.file("order.zip"));
    EXPECT_EQ(one_by_one, "zip error: invalid local header of entry e1");
    EXPECT_EQ(together, one_by_one);

    // many small entries, some with data descriptors, read in a few windows
    std::vector<RawEntry> many;
    // 3000 entries of 0 to 96 bytes, every seventh with a data descriptor, so batch opening
    // crosses many headers and descriptor gaps.
    for (int i = 0; i < 3000; ++i) {
        many.push_back(stored_entry("part" + std::to_string(i), std::string(static_cast<std::size_t>(i % 97), 'y')));
        if (i % 7 == 0) many.back().flags = zip_format::flag_data_descriptor;
    }
    replace_file(temp.file("many.zip"), raw_archive(many));
    EXPECT_EQ(opened_one_by_one_and_together(temp.file("many.zip")),
              (std::pair<std::string, std::string>{"success", "success"}));
    // thousands of records pointing past the end of the file fail one by one
    std::vector<RawEntry> past_end = many;
    // Every record points past the end of the file; the first entry in directory order must be the
    // one named by both paths.
    for (RawEntry& entry : past_end) entry.local_header_offset = 0xFFFFFFF0;
    replace_file(temp.file("past.zip"), raw_archive(past_end));
    EXPECT_EQ(opened_one_by_one_and_together(temp.file("past.zip")),
              (std::pair<std::string, std::string>{"zip error: entry part0 lies outside the file",
                                                   "zip error: entry part0 lies outside the file"}));
    // Two faults: a bad signature at entry 2500 and an out-of-file offset at 1200; both paths must
    // report the lower index.
    many[2500].local_signature = 0;
    many[1200].local_header_offset = 0xFFFFFF00;
    replace_file(temp.file("many.zip"), raw_archive(many));
    EXPECT_EQ(opened_one_by_one_and_together(temp.file("many.zip")),
              (std::pair<std::string, std::string>{"zip error: entry part1200 lies outside the file",
                                                   "zip error: entry part1200 lies outside the file"}));
}

TEST(ZipReader, DataDescriptorsAreSkippedUsingCentralSizes) {
    TempDir temp;
    // Runs once with descriptors that carry their optional signature and once without.
    for (const bool signature : {true, false}) {
        SCOPED_TRACE(signature ? "with signature" : "without signature");
        RawEntry first = deflated_entry("a.xml", std::string(5000, 'a'));
        first.flags = zip_format::flag_data_descriptor;
        first.descriptor_signature = signature;
        RawEntry second = stored_entry("b.txt", "bravo");
        second.flags = zip_format::flag_data_descriptor;
        second.descriptor_signature = signature;
        replace_file(temp.file("d.zip"), raw_archive({first, second}));
        auto reader = ZipReader::open(temp.file("d.zip"));
        ASSERT_TRUE(reader.ok()) << reader.error().display();
        auto opened = reader->open_entry(0);
        ASSERT_TRUE(opened.ok()) << opened.error().display();
        // Data starts after the 30-byte fixed local header and the 5-byte name "a.xml".
        EXPECT_EQ(opened->data_offset, 30u + 5u);
        // The range runs on past the compressed data over the descriptor: a 4-byte CRC and two
        // 4-byte sizes make 12 bytes, and the optional signature adds 4 more for 16.
        EXPECT_EQ(opened->data_end, opened->data_offset + first.compressed_size + (signature ? 16 : 12));
        auto next = reader->open_entry(1);
        ASSERT_TRUE(next.ok()) << next.error().display();
        // The next local header must begin exactly where that range ends, which shows the
        // descriptor was skipped using sizes from the central directory.
        EXPECT_EQ(next->local_header_offset, opened->data_end);
        std::vector<std::string> contents;
        EXPECT_EQ(read_every_way(temp.file("d.zip"), &contents), "success");
        EXPECT_EQ(contents, (std::vector<std::string>{std::string(5000, 'a'), "bravo"}));
    }
}

TEST(ZipReader, StreamsStoredEntriesInChunks) {
    TempDir temp;
    std::string content;
    // Builds a comma-separated text just over 3 MiB, so it cannot split into whole 1 MiB chunks.
    for (int i = 0; content.size() < 3 * (1 << 20) + 17; ++i) content += std::to_string(i * 7919) + ",";
    replace_file(temp.file("s.zip"), raw_archive({stored_entry("big.bin", content)}));
    auto reader = ZipReader::open(temp.file("s.zip"));
    ASSERT_TRUE(reader.ok());
    auto opened = reader->open_entry(0);
    ASSERT_TRUE(opened.ok());
    std::vector<std::size_t> sizes;
    Sha256 digest;
    const Status streamed = reader->stream_entry(*opened, [&](std::span<const char> chunk) {
        sizes.push_back(chunk.size());
        digest.update(chunk);
    });
    ASSERT_TRUE(streamed.ok()) << streamed.error().display();
    // stream_entry hands stored data over in 1 MiB pieces: three full ones of 1048576 bytes and a
    // last one holding the remainder, at least 17 bytes.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1 << 20, 1 << 20, 1 << 20, content.size() - 3 * (1 << 20)}));
    // The digest of the streamed chunks must equal that of the whole content, so chunks arrive in
    // order with nothing dropped or repeated.
    EXPECT_EQ(digest.hex_digest(), sha256_hex(content));
}

TEST(ZipReader, AnEntryOpenedToReadGivesItsOwnBytesWhateverWasOpenedBefore) {
    TempDir temp;
    const std::string alpha(3000, 'a');
    std::string bravo;
    for (int i = 0; bravo.size() < 9000; ++i) bravo += std::to_string(i * 31) + ";";
    // a central extra longer than the local one makes the read run on into
    // the next entry; a large entry is read without its header
    RawEntry first = deflated_entry("alpha.xml", alpha);
    // An eight-byte extra field present only in the central record, so the central record implies
    // a longer header than the local one has.
    first.central_extra = std::string("\x99\x99\x04\x00" "abcd", 8);
    // A stored entry of 262145 noise bytes, far larger than the other three.
    const std::string large = noise_bytes((256 << 10) + 1, 7);
    replace_file(temp.file("w.zip"), raw_archive({first, deflated_entry("bravo.xml", bravo), stored_entry("large.bin", large),
                                                  stored_entry("charlie.txt", "charlie")}));
    auto reader = ZipReader::open(temp.file("w.zip"));
    ASSERT_TRUE(reader.ok()) << reader.error().display();
    // Opens entry index the chosen way and reads it, returning its bytes or the error text.
    auto read = [&](std::size_t index, Opening opening) -> std::string {
        auto opened = opening == Opening::Alone ? reader->open_entry(index) : reader->open_entry_to_read(index);
        if (!opened) return opened.error().display();
        auto content = reader->read_entry(*opened);
        return content ? *content : content.error().display();
    };
    // opened to read and read after another entry was opened, in every order
    auto alpha_opened = reader->open_entry_to_read(0);
    auto bravo_opened = reader->open_entry_to_read(1);
    ASSERT_TRUE(alpha_opened.ok() && bravo_opened.ok());
    EXPECT_EQ(reader->read_entry(*alpha_opened).value(), alpha);
    EXPECT_EQ(reader->read_entry(*bravo_opened).value(), bravo);
    EXPECT_EQ(read(1, Opening::ToRead), bravo);
    EXPECT_EQ(read(0, Opening::Alone), alpha);
    EXPECT_EQ(read(2, Opening::ToRead), large);
    EXPECT_EQ(read(3, Opening::ToRead), "charlie");
    EXPECT_EQ(read(0, Opening::ToRead), alpha);
    // an entry opened by one reader is read by another as it is by its own
    ZipReader other = reader->share();
    EXPECT_EQ(other.read_entry(*bravo_opened).value(), bravo);
    // Index 4 is one past the last of the four entries.
    EXPECT_EQ(reader->open_entry_to_read(4).error().display(), "zip error: entry index 4 is out of range");
}

// Entries read or opened together, in any order and selection, each give
// what reading or opening it alone gives: small ones read in windows of
// several, large ones and those past a gap on their own, a damaged one
// failing with its own error among sound neighbours.
TEST(ZipReader, EntriesTakenTogetherGiveEachItsOwnResult) {
    TempDir temp;
    std::vector<RawEntry> entries;
    // 400 entries of 3000 to 3399 noise bytes, every third stored and the rest deflated, some with
    // data descriptors and some with the central-only extra.
    for (int i = 0; i < 400; ++i) {
        const std::string name = "part" + std::to_string(i);
        const std::string content = noise_bytes(3000 + static_cast<std::size_t>(i), static_cast<unsigned>(i));
        entries.push_back(i % 3 ? deflated_entry(name, content) : stored_entry(name, content));
        if (i % 50 == 7) entries.back().flags = zip_format::flag_data_descriptor;
        if (i % 40 == 5) entries.back().central_extra = std::string("\x99\x99\x04\x00" "abcd", 8);
    }
    // Entries replaced or spoiled: a 40 KiB stored one leaving a gap between neighbours, a
    // deflated one just over 256 KiB, one with a wrong CRC and one with a broken local header.
    entries[100] = stored_entry("gap.bin", noise_bytes(40 << 10, 1));
    entries[200] = deflated_entry("large.bin", noise_bytes((256 << 10) + 1, 2));
    entries[250].crc ^= 1;
    entries[300].local_signature = 0x12345678;
    replace_file(temp.file("t.zip"), raw_archive(entries));
    auto reader = ZipReader::open(temp.file("t.zip"));
    ASSERT_TRUE(reader.ok()) << reader.error().display();

    // Reference results: each entry opened and read alone, as bytes or error text.
    auto read_alone = [&](std::size_t index) -> std::string {
        auto opened = reader->open_entry(index);
        if (!opened) return opened.error().display();
        auto content = reader->read_entry(*opened);
        return content ? *content : content.error().display();
    };
    // The data range open_entry gives, written as offset-end, or its error text.
    auto opened_alone = [&](std::size_t index) -> std::string {
        auto opened = reader->open_entry(index);
        return opened ? std::to_string(opened->data_offset) + "-" + std::to_string(opened->data_end)
                      : opened.error().display();
    };
    std::vector<std::size_t> forward = every_index(*reader);
    // Reversed directory order, so batches must handle indices that run downward.
    std::vector<std::size_t> backward(forward.rbegin(), forward.rend());
    std::vector<std::size_t> without_gap;
    // Index 0 then every odd index, so entries are taken with gaps between them; gap.bin at 100 is
    // left out.
    for (std::size_t i = 0; i < 400; i += 1 + (i % 2)) if (i != 100) without_gap.push_back(i);
    const std::vector<std::vector<std::size_t>> selections = {
        forward, backward, without_gap, {399, 0, 250, 250, 5000, 200, 1, 300, 2}, {}};
    for (const auto& selection : selections) {
        SCOPED_TRACE(selection.size());
        const auto contents = reader->read_entries(selection);
        const auto opened = reader->open_entries(selection);
        ASSERT_EQ(contents.size(), selection.size());
        ASSERT_EQ(opened.size(), selection.size());
        for (std::size_t k = 0; k < selection.size(); ++k) {
            SCOPED_TRACE(selection[k]);
            // Each batch result, success or failure, must equal what the same index gives alone.
            EXPECT_EQ(contents[k] ? *contents[k] : contents[k].error().display(), read_alone(selection[k]));
            EXPECT_EQ(opened[k] ? std::to_string(opened[k]->data_offset) + "-" + std::to_string(opened[k]->data_end)
                                : opened[k].error().display(),
                      opened_alone(selection[k]));
        }
    }
    // These pin the reference texts themselves, so the comparisons above cannot pass with both
    // sides wrong in the same way.
    EXPECT_EQ(read_alone(250), "io error: crc mismatch in entry part250");
    EXPECT_EQ(read_alone(300), "zip error: invalid local header of entry part300");
    EXPECT_EQ(read_alone(5000), "zip error: entry index 5000 is out of range");
}

// One entry "a.txt" made wrong in one way, and what opening or reading it gives.
struct EntryCase {
    std::string label;
    // Changes the sound entry in one way before it is written.
    std::function<void(RawEntry&)> spoil;
    // Chooses deflated_entry over stored_entry for the sound entry.
    bool deflate;
    // The single text read_every_way must give, so every reading way must agree on it.
    std::string expected;
};

TEST(ZipReader, EntriesThatLieFailWithTheirOwnError) {
    // A repetitive text of 70 bytes, small enough that a declared size of 1 MiB cannot come from
    // its compressed data.
    const std::string text = "the quick brown fox jumps over the lazy dog, again and again and again";
    // Rows cover the record fields an entry can lie about; the two bomb rows differ in that 1 MiB
    // exceeds what this entry's compressed bytes can expand to, while 0xfffffff0 exceeds the
    // 536870912-byte limit the message names.
    const std::vector<EntryCase> cases = {
        {"unsupported method", [](RawEntry& e) { e.method = 12; }, false,
         "zip error: unsupported compression method 12"},
        {"encrypted", [](RawEntry& e) { e.flags = 1; }, false, "zip error: encrypted entries are not supported"},
        {"bad local signature", [](RawEntry& e) { e.local_signature = 0x04034b51; }, false,
         "zip error: invalid local header of entry a.txt"},
        {"header offset past the end", [](RawEntry& e) { e.local_header_offset = 1000000; }, false,
         "zip error: entry a.txt lies outside the file"},
        {"compressed size past the end", [](RawEntry& e) { e.compressed_size = e.uncompressed_size = 1000000; },
         false, "zip error: entry a.txt lies outside the file"},
        {"stored crc", [](RawEntry& e) { e.crc ^= 1; }, false, "io error: crc mismatch in entry a.txt"},
        {"deflate crc", [](RawEntry& e) { e.crc ^= 0x80000000; }, true, "io error: crc mismatch in entry a.txt"},
        {"stored sizes disagree", [](RawEntry& e) { e.uncompressed_size += 1; }, false,
         "io error: size mismatch in entry a.txt"},
        {"deflate declared too small", [](RawEntry& e) { e.uncompressed_size -= 1; }, true,
         "io error: size mismatch in entry a.txt"},
        {"deflate declared too large", [](RawEntry& e) { e.uncompressed_size += 1; }, true,
         "io error: size mismatch in entry a.txt"},
        {"bomb: declared size no deflate stream can reach", [](RawEntry& e) { e.uncompressed_size = 1 << 20; },
         true, "io error: declared size of entry a.txt exceeds what its compressed data can hold"},
        {"bomb: declared past what may be held", [](RawEntry& e) { e.uncompressed_size = 0xfffffff0; }, true,
         "zip error: entry a.txt inflates to more than 536870912 bytes"},
        {"deflate garbage", [](RawEntry& e) { e.data = std::string(e.data.size(), '\xff'); }, true,
         "io error: invalid deflate data in entry a.txt"},
        {"untouched", [](RawEntry&) {}, true, "success"},
    };
    TempDir temp;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        // A fresh sound entry per row, so each spoil acts alone.
        RawEntry entry = item.deflate ? deflated_entry("a.txt", text) : stored_entry("a.txt", text);
        item.spoil(entry);
        replace_file(temp.file("e.zip"), raw_archive({entry}));
        EXPECT_EQ(read_every_way(temp.file("e.zip")), item.expected);
    }
}

TEST(ZipReader, BrokenDirectoriesFailToOpen) {
    using namespace zip_format;
    // A sound two-entry archive whose bytes are overwritten at fixed offsets of the ZIP records.
    const std::string good = raw_archive({stored_entry("a.txt", "alpha"), stored_entry("b.txt", "bravo")});
    // Offset of the 22-byte end of central directory record at the file's end.
    const std::size_t end = good.size() - end_record_size;
    // Returns a copy of the sound archive with bytes overwritten from at onward; its length is
    // unchanged.
    auto patched = [&](std::size_t at, std::string_view bytes) {
        std::string archive = good;
        archive.replace(at, bytes.size(), bytes);
        return archive;
    };
    auto u32 = [](std::uint32_t value) { std::string out; append_u32(out, value); return out; };
    auto u16 = [](std::uint16_t value) { std::string out; append_u16(out, value); return out; };
    // The directory's start, read from the end record's offset field 16 bytes in.
    const std::size_t directory = load_u32(good, end + 16);
    std::string zip64_locator;  // points at offset 0, which holds a local header
    append_u32(zip64_locator, zip64_locator_signature);
    append_u32(zip64_locator, 0);
    append_u64(zip64_locator, 0);
    append_u32(zip64_locator, 1);
    std::string lying_zip64 = good;  // says the offset is in a ZIP64 field that is absent
    // Offset 42 of a central header holds the local header offset; 0xffffffff there says the real
    // value is in a ZIP64 extra field the record lacks.
    lying_zip64.replace(directory + 42, 4, u32(0xffffffff));
    // encrypted packages and .ppt files; junk may hold a stray end record
    const std::string ole_signature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    const std::string ole_junk(4096, '\x5A');
    // A stray end record whose directory size is 0xffffffff, placed after the junk.
    const std::string stray_end = "PK\x05\x06" + std::string(8, '\0') + u32(0xffffffff) + std::string(6, '\0');
    // Rows: OLE-like files with and without junk and a stray end record; inputs too short or wrong
    // for either format; end record fields at 16 (directory offset), 12 (directory size) and 10
    // (entry count) aimed at the end record or raised past the records present; a damaged central
    // signature; a name length of 200 at offset 28 of the first central header; a ZIP64 locator
    // aimed at a local header; the ZIP64 marker with no ZIP64 field.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {ole_signature + ole_junk, std::string(ole_message)},
        {ole_signature, std::string(ole_message)},
        {ole_signature + ole_junk + stray_end, std::string(ole_message)},
        {ole_signature.substr(0, 7), "end of central directory record not found"},
        {"PK" + ole_signature + ole_junk, "end of central directory record not found"},
        {"", "end of central directory record not found"},
        {"PK\x05\x06", "end of central directory record not found"},
        {std::string(100, 'x'), "end of central directory record not found"},
        {patched(end + 16, u32(static_cast<std::uint32_t>(end))), "central directory lies outside the file"},
        {patched(end + 12, u32(static_cast<std::uint32_t>(end))), "central directory lies outside the file"},
        {patched(end + 10, u16(3)), "truncated central directory"},
        {patched(directory, "PK\x01\x03"), "invalid central directory header"},
        {patched(directory + 28, u16(200)), "truncated central directory"},
        {patched(end - zip64_locator.size(), zip64_locator), "invalid zip64 end of central directory record"},
        {lying_zip64, "invalid zip64 extra field in entry a.txt"},
    };
    TempDir temp;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        replace_file(temp.file("b.zip"), cases[i].first);
        auto reader = ZipReader::open(temp.file("b.zip"));
        ASSERT_FALSE(reader.ok());
        // Every row must refuse to open, with "zip error: " before the row's text.
        EXPECT_EQ(reader.error().display(), "zip error: " + cases[i].second);
    }
}

TEST(ZipReader, EveryRecordInTheDirectoryIsAnEntry) {
    using namespace zip_format;
    TempDir temp;
    // more entries than the end record's 16-bit count holds, and no ZIP64
    // records: the count wraps to 1
    std::vector<RawEntry> many;
    // Entry i is empty except every thousandth, which holds "k"; 65537 records push the 16-bit
    // count past its range.
    for (int i = 0; i < 65537; ++i) many.push_back(stored_entry("e" + std::to_string(i), i % 1000 ? "" : "k"));
    const std::string wrapped = raw_archive(many);
    const std::size_t end = wrapped.size() - end_record_size;
    // 65537 modulo 65536 is 1, the count the end record now holds.
    ASSERT_EQ(load_u16(wrapped, end + 10), 1);
    replace_file(temp.file("wrapped.zip"), wrapped);
    auto reader = ZipReader::open(temp.file("wrapped.zip"));
    ASSERT_TRUE(reader.ok()) << reader.error().display();
    // The reader counts the records actually in the directory, not the wrapped count.
    ASSERT_EQ(reader->entry_count(), 65537u);
    EXPECT_EQ(reader->find("e65536"), std::optional<std::size_t>(65536));
    EXPECT_TRUE(reader->open_every_entry().ok());
    // Entry 65000 is a multiple of 1000, so it holds "k".
    auto last = reader->open_entry(65000);
    ASSERT_TRUE(last.ok()) << last.error().display();
    EXPECT_EQ(*reader->read_entry(*last), "k");

    // Overwrites a 4-byte field when wide, else a 2-byte one, in a copy of the archive.
    auto patched = [](std::string archive, std::size_t at, std::uint32_t value, bool wide) {
        std::string bytes;
        wide ? append_u32(bytes, value) : append_u16(bytes, static_cast<std::uint16_t>(value));
        return archive.replace(at, bytes.size(), bytes);
    };
    const std::string three = raw_archive({stored_entry("a", "1"), stored_entry("b", "2"), stored_entry("c", "3")});
    const std::size_t three_end = three.size() - end_record_size;
    // The size of two central records with one-letter names: the fixed header plus one name byte
    // each.
    const std::uint32_t two_records = 2 * (central_header_size + 1);
    // ZIP64 counts do not wrap: records that agree only modulo 65,536 lie
    {
        Output file(temp.file("zip64.zip"));
        ZipWriter writer(file.fd());
        // names long enough for the directory to have room for the count below
        const std::string prefix(50, 'd');
        for (int i = 0; i < 65535; ++i) ASSERT_TRUE(writer.add_directory(prefix + std::to_string(i) + "/", {}).ok());
        ASSERT_TRUE(writer.finish().ok());
    }
    const std::string zip64 = read_file(temp.file("zip64.zip"));
    // The locator's offset field, 8 bytes in after its signature and disk number, gives where the
    // ZIP64 end record starts.
    const std::size_t zip64_record = load_u64(zip64, zip64.size() - end_record_size - zip64_locator_size + 8);
    // Rows: counts that disagree with the records present; a directory size that cuts off the
    // third record, alone or with a matching count of 2; and a ZIP64 total of 131071, which agrees
    // with 65535 only modulo 65536, written over the low four bytes of the 8-byte field at offset
    // 32.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {patched(wrapped, end + 10, 2, false), "central directory holds 65537 entries where its end record says 2"},
        {patched(three, three_end + 10, 2, false), "central directory holds 3 entries where its end record says 2"},
        // a size that leaves out the last record, with or without the count
        {patched(three, three_end + 12, two_records, true), "central directory ends before its end record"},
        {patched(patched(three, three_end + 12, two_records, true), three_end + 10, 2, false),
         "central directory ends before its end record"},
        {patched(zip64, zip64_record + 32, 65535 + 65536, true),
         "central directory holds 65535 entries where its end record says 131071"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        replace_file(temp.file("count.zip"), cases[i].first);
        auto refused = ZipReader::open(temp.file("count.zip"));
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().display(), "zip error: " + cases[i].second);
    }
}

TEST(ZipReader, EntriesThatShareBytesAreRefused) {
    // three entries "a.txt", "b.txt", "c.txt" of 30 + 5 + 5 bytes each
    using Spoil = std::function<void(std::vector<RawEntry>&)>;
    // With each entry 40 bytes long, a check using only the 30-byte fixed header catches a size of
    // 11 (30 + 11 > 40), while a size of 10 fits until the 5-byte local name is added (30 + 5 + 10
    // = 45 > 40).
    const std::vector<std::pair<Spoil, std::string>> cases = {
        {[](auto& e) { e[1].local_header_offset = 0; }, "zip error: entries overlap"},
        // many records pointing into one stream
        {[](auto& e) { for (auto& entry : e) entry.local_header_offset = 40; }, "zip error: entries overlap"},
        // the central record alone shows the data running into the next header
        {[](auto& e) { e[0].compressed_size = e[0].uncompressed_size = 11; }, "zip error: entries overlap"},
        // only the local header's name length shows it
        {[](auto& e) { e[0].compressed_size = e[0].uncompressed_size = 10; }, "zip error: entries overlap"},
        // a header inside the data of the entry before it
        {[](auto& e) { e[2].local_header_offset = 40 + 35; }, "zip error: entries overlap"},
        {[](auto& e) { std::swap(e[0].local_header_offset, e[2].local_header_offset); }, "success"},
        {[](auto&) {}, "success"},
    };
    TempDir temp;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<RawEntry> entries;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            entries.push_back(stored_entry(name, "alpha"));
            // Entries start at 0, 40 and 80, end to end with no gaps.
            entries.back().local_header_offset = static_cast<std::uint32_t>(40 * (entries.size() - 1));
        }
        cases[i].first(entries);
        replace_file(temp.file("o.zip"), raw_archive(entries));
        EXPECT_EQ(describe(read_everything(temp.file("o.zip"))), cases[i].second);
        const auto [one_by_one, together] = opened_one_by_one_and_together(temp.file("o.zip"));
        // Whatever the outcome, every opening path must give the same text.
        EXPECT_EQ(together, one_by_one);
    }
}

std::string small_archive(const TempDir& temp) {
    // Four entries, one a directory and one stored, written by write_test_archive; the bytes are
    // returned for the tests to cut or spoil.
    write_test_archive(temp.file("small.zip"), {{"[Content_Types].xml", "<Types/>"},
                                                 {"ppt/", ""},
                                                 {"ppt/slides/slide1.xml", std::string(300, 's'), zip_method_stored},
                                                 {"ppt/media/image1.png", "\x89PNG\r\n\x1a\n data"}});
    return read_file(temp.file("small.zip"));
}

TEST(ZipReader, EveryTruncationFailsCleanly) {
    TempDir temp;
    const std::string archive = small_archive(temp);
    // The unspoiled archive must read first, else every cut below could fail for an unrelated
    // reason.
    ASSERT_EQ(describe(read_everything(temp.file("small.zip"))), "success");
    // Any strict prefix loses at least the last byte of the end record, so every length from 0 up
    // must fail the same way.
    for (std::size_t length = 0; length < archive.size(); ++length) {
        SCOPED_TRACE(length);
        replace_file(temp.file("cut.zip"), archive.substr(0, length));
        EXPECT_EQ(read_every_way(temp.file("cut.zip")),
                  "zip error: end of central directory record not found");
    }
    // Cutting bytes off the front keeps the end record but moves everything.
    for (std::size_t skipped = 1; skipped < archive.size(); ++skipped) {
        SCOPED_TRACE(skipped);
        replace_file(temp.file("cut.zip"), archive.substr(skipped));
        const std::string result = read_every_way(temp.file("cut.zip"));
        // While the end record survives, its directory offset still counts from the old start, so
        // the directory it names lies outside the shortened file; once the cut reaches into the
        // end record there is none to find.
        if (skipped <= archive.size() - zip_format::end_record_size)
            EXPECT_EQ(result, "zip error: central directory lies outside the file");
        else
            EXPECT_EQ(result, "zip error: end of central directory record not found");
    }
}

TEST(ZipReader, EveryCorruptedByteIsCaughtOrHarmless) {
    TempDir temp;
    const std::string archive = small_archive(temp);
    std::vector<std::string> expected;
    // expected holds the sound bytes of every entry, read once before any spoiling.
    ASSERT_EQ(describe(read_everything(temp.file("small.zip"), &expected)), "success");
    std::size_t caught = 0;
    for (std::size_t at = 0; at < archive.size(); ++at) {
        SCOPED_TRACE(at);
        std::string spoiled = archive;
        // Flips four bits of one byte at a time, over every position of the archive.
        spoiled[at] = static_cast<char>(spoiled[at] ^ 0x5a);
        replace_file(temp.file("bad.zip"), spoiled);
        const auto [one_by_one, together] = opened_one_by_one_and_together(temp.file("bad.zip"));
        EXPECT_EQ(together, one_by_one);
        // read_every_way must equal a plain read alone: no reading path may notice a fault the
        // others miss.
        EXPECT_EQ(read_every_way(temp.file("bad.zip")), describe(read_everything(temp.file("bad.zip"))));
        std::vector<std::string> contents;
        const auto failure = read_everything(temp.file("bad.zip"), &contents, Opening::ToRead);
        if (failure) {
            // Any fault must surface as an Io or Zip error, never as another kind.
            EXPECT_TRUE(failure->kind == ErrorKind::Io || failure->kind == ErrorKind::Zip) << describe(failure);
            ++caught;
        } else {
            // Whatever still reads must be what was written: CRCs guard data.
            EXPECT_EQ(contents, expected);
        }
    }
    // More than half of all positions must produce an error on the opened-to-read path.
    EXPECT_GT(caught, archive.size() / 2);
}

}  // namespace
}  // namespace zandrel
