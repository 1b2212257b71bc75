// The inventory of every entry, read on worker threads once the archive is
// large enough: records in directory order equal to the content's own size and
// digest, and the error of the earliest damaged entry whatever the timing.
#include <gtest/gtest.h>

#include <map>

#include "part_inventory.hpp"
#include "sha256.hpp"
#include "zip_test_support.hpp"

namespace zandrel::testing {
namespace {

enum class Damage { Crc, LocalHeader };

struct InventoryCase {
    const char* label;
    std::size_t entries;
    std::size_t entry_size;
    // 8 MiB, Stored: enough for worker threads, and a thread reading it is
    // still busy when another has run through the small entries after it
    std::optional<std::size_t> slow_entry;
    std::map<std::size_t, Damage> damage;
    std::optional<std::string> error;
};

std::string entry_name(std::size_t index) { return "ppt/media/image" + std::to_string(index) + ".bin"; }

TEST(PartInventory, RecordsInDirectoryOrderAndTheEarliestErrorWithOrWithoutWorkers) {
    const std::string crc_error = "io error: crc mismatch in entry ";
    const std::string header_error = "zip error: invalid local header of entry ";
    const std::vector<InventoryCase> cases = {
        {"small, sound", 3, 100, std::nullopt, {}, std::nullopt},
        {"small, two damaged", 3, 100, std::nullopt, {{2, Damage::Crc}, {1, Damage::LocalHeader}},
         header_error + entry_name(1)},
        {"large, sound", 48, 16 << 10, 2, {}, std::nullopt},
        {"large, slow early crc, late header", 48, 16 << 10, 2, {{2, Damage::Crc}, {46, Damage::LocalHeader}},
         crc_error + entry_name(2)},
        {"large, slow early crc, late crc", 48, 16 << 10, 2, {{2, Damage::Crc}, {30, Damage::Crc}},
         crc_error + entry_name(2)},
        {"large, early header, late crc", 48, 16 << 10, 2, {{9, Damage::LocalHeader}, {30, Damage::Crc}},
         header_error + entry_name(9)},
        {"large, first and last damaged", 48, 16 << 10, 2, {{0, Damage::Crc}, {47, Damage::Crc}},
         crc_error + entry_name(0)},
    };
    for (const InventoryCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir temp;
        std::vector<std::string> contents;
        std::vector<RawEntry> entries;
        for (std::size_t i = 0; i < c.entries; ++i) {
            const bool slow = i == c.slow_entry;
            contents.push_back(noise_bytes(slow ? 8 << 20 : c.entry_size, static_cast<unsigned>(i)));
            entries.push_back(i % 2 && !slow ? deflated_entry(entry_name(i), contents[i])
                                             : stored_entry(entry_name(i), contents[i]));
        }
        for (const auto& [i, damage] : c.damage) {
            if (damage == Damage::Crc) entries[i].crc ^= 1;
            if (damage == Damage::LocalHeader) entries[i].local_signature = 0;
        }
        replace_file(temp.file("in.zip"), raw_archive(entries));
        auto reader = ZipReader::open(temp.file("in.zip"));
        ASSERT_TRUE(reader.ok());

        for (int run = 0; run < 5; ++run) {  // whichever thread meets a damaged entry first
            const auto records = inventory_entries(*reader);
            ASSERT_EQ(records.ok(), !c.error.has_value());
            if (c.error) {
                EXPECT_EQ(records.error().display(), *c.error);
                continue;
            }
            ASSERT_EQ(records->size(), c.entries);
            for (std::size_t i = 0; i < c.entries; ++i) {
                const PartRecord& record = (*records)[i];
                EXPECT_EQ(record.name, entry_name(i));
                EXPECT_EQ(record.size, contents[i].size());
                EXPECT_EQ(record.sha256, sha256_hex(contents[i]));
                EXPECT_EQ(record.kind, PartKind::Media);
            }
        }
    }
}

}  // namespace
}  // namespace zandrel::testing
