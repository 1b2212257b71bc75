/*
 * Tests how the slide parts of a package are found and put in order. The pieces are name tests for
 * slide and layout parts, slide numbers, a natural sort key, and reading the relationship ids in a
 * presentation part. Small archives are built in a temp dir with Deck, then read with slide_parts
 * and slide_part_at_index; a corpus check follows. The expected rule is that the presentation's
 * order is used only when it names every slide part exactly once, and otherwise the parts are
 * sorted by name. Strict reading turns a damaged presentation relationships part into an error,
 * while Lenient reading falls back to name order.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "damaged_archive.hpp"
#include "package_reader.hpp"
#include "slide_order.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

using testing::TempDir;
using testing::TestEntry;

// Short name for an absent optional, so the case tables below stay compact.
constexpr auto none = std::nullopt;
// The slide relationship type that presentation_relationships gives to every listed slide; the
// fixed rId1 gets a different type, so it is not a slide.
const std::string slide_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";

// ---- names -----------------------------------------------------------------

TEST(SlideOrderNames, SlideAndLayoutPartTests) {
    // Each case is a name, whether is_slide_part should accept it, and whether
    // is_slide_layout_part should. Together they show that the folder is case sensitive, a leading
    // slash is refused, digits are required, and rels or backup files never count.
    const std::tuple<std::string, bool, bool> cases[] = {
        {"ppt/slides/slide1.xml", true, false},
        {"ppt/slides/slide007.xml", true, false},
        {"ppt/slides/slide.xml", false, false},
        {"ppt/slides/slide1a.xml", false, false},
        {"ppt/slides/slide+1.xml", false, false},
        {"ppt/slides/_rels/slide1.xml.rels", false, false},
        {"ppt/slides/slide1.xml.bak", false, false},
        {"ppt/Slides/slide1.xml", false, false},
        {"/ppt/slides/slide1.xml", false, false},
        {"ppt/slideLayouts/slideLayout11.xml", false, true},
        {"ppt/slideLayouts/slideLayout.xml", false, false},
        {"ppt/slideLayouts/_rels/slideLayout1.xml.rels", false, false},
    };
    for (const auto& [name, slide, layout] : cases) {
        EXPECT_EQ(is_slide_part(name), slide) << name;
        EXPECT_EQ(is_slide_layout_part(name), layout) << name;
    }
}

TEST(SlideOrderNames, SlideNumbers) {
    // slide_number reads the digit run and accepts a leading plus ("slide+3" gives 3), even though
    // is_slide_part refuses "slide+1". The 20-digit name is one past UINT64_MAX, so it must give
    // none rather than wrap to 0.
    const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
        {"ppt/slides/slide007.xml", 7},
        {"ppt/slides/slide12.xml", 12},
        {"ppt/slides/slide+3.xml", 3},
        {"ppt/slides/slide18446744073709551615.xml", UINT64_MAX},
        {"ppt/slides/slide18446744073709551616.xml", none},
        {"ppt/slides/slide.xml", none},
        {"ppt/slides/slide-1.xml", none},
        {"ppt/slides/slide+.xml", none},
        {"ppt/slides/slide1a.xml", none},
        {"ppt/slideLayouts/slideLayout1.xml", none},
        {"ppt/slides/slide.xm", none},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(slide_number(name), expected) << name;
}

TEST(SlideOrderNaturalKey, SplitsDigitRunsFromText) {
    // natural_key splits a name into alternating text and number segments; a name that starts with
    // digits starts with a number segment.
    EXPECT_EQ(natural_key("slide10.xml"), (NaturalKey{std::string("slide"), std::uint64_t{10}, std::string(".xml")}));
    EXPECT_EQ(natural_key("12ab"), (NaturalKey{std::uint64_t{12}, std::string("ab")}));
    // Non-ASCII bytes stay in the text segment next to the digit run.
    EXPECT_EQ(natural_key("\xC3\xA9" "3"), (NaturalKey{std::string("\xC3\xA9"), std::uint64_t{3}}));
    // A digit run past the uint64 range is expected to become the number 0 rather than an error.
    EXPECT_EQ(natural_key("x99999999999999999999"), (NaturalKey{std::string("x"), std::uint64_t{0}}));
    EXPECT_TRUE(natural_key("").empty());
    // ordering rules
    EXPECT_LT(natural_key("slide2.xml"), natural_key("slide10.xml"));
    // A text segment sorts before a number segment at the same position.
    EXPECT_LT(natural_key("a"), natural_key("1"));       // text before numbers
    EXPECT_LT(natural_key("ab"), natural_key("ab1"));    // a proper prefix first
    // Text compares by byte value, and 'Z' (0x5A) is below 'a' (0x61).
    EXPECT_LT(natural_key("Z1"), natural_key("a1"));     // bytes: upper case first
    // Leading zeros are dropped from the number, so both keys are 2 and compare equal.
    EXPECT_EQ(natural_key("slide02.xml"), natural_key("slide2.xml"));
}

// ---- slide ids of the presentation -----------------------------------------

TEST(SlideOrderPresentationIds, EveryPrefixedIdOfEverySldIdInOrder) {
    // Expected ids come from any element whose local name is sldId, from any prefixed attribute
    // named id, in document order. An unprefixed id (id="258", the p14 section entry) adds
    // nothing, "&amp;" is decoded, and an unknown entity is expected to give an empty string.
    const std::string presentation =
        "<p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldIdLst>"
        "<p:sldId id=\"257\" r:id=\"rId3\"/><p:sldId r:id=\"rId&amp;2\" id=\"256\"></p:sldId>"
        "<sldId x:id=\"rId9\" y:id=\"rId10\"/><p:sldId id=\"258\"/><p:sldId r:id=\"&bad;\"/>"
        "</p:sldIdLst><p:extLst><p:ext><p14:sectionLst><p14:section><p14:sldIdLst>"
        "<p14:sldId id=\"257\"/></p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst></p:presentation>";
    auto ids = slide_relationship_ids_in_presentation(presentation);
    ASSERT_TRUE(ids.ok()) << ids.error().display();
    EXPECT_EQ(*ids, (std::vector<std::string>{"rId3", "rId&2", "rId9", "rId10", ""}));

    // The sldIdLst is never closed, so the parse must fail as an Xml error.
    auto malformed = slide_relationship_ids_in_presentation("<p:presentation><p:sldIdLst></p:presentation>");
    ASSERT_FALSE(malformed.ok());
    EXPECT_EQ(malformed.error().kind, ErrorKind::Xml);
}

// ---- slide_parts on small packages -----------------------------------------

std::string presentation_listing(const std::vector<std::string>& relationship_ids) {
    // Builds presentation.xml with one sldId for each relationship id, in the given order,
    // numbered from 256 up.
    std::string xml = "<?xml version=\"1.0\"?><p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldIdLst>";
    std::uint64_t id = 256;
    for (const auto& rid : relationship_ids)
        xml += "<p:sldId id=\"" + std::to_string(id++) + "\" r:id=\"" + rid + "\"/>";
    return xml + "</p:sldIdLst></p:presentation>";
}

std::string presentation_relationships(const std::vector<std::pair<std::string, std::string>>& slides) {
    // rId1 always points at slides/slide9.xml with a non-slide type; the "non-slide types" case
    // depends on it.
    std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://x/slideLayout\" Target=\"slides/slide9.xml\"/>";
    for (const auto& [id, target] : slides)
        xml += "<Relationship Id=\"" + id + "\" Type=\"" + slide_type + "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

// Each slide entry gets a minimal body; only its name matters to the order.
std::vector<TestEntry> slides_named(const std::vector<std::string>& numbers) {
    std::vector<TestEntry> entries;
    for (const auto& n : numbers) entries.push_back({"ppt/slides/slide" + n + ".xml", "<p:sld/>"});
    return entries;
}

// dir is declared before path, so it already exists when path is set from dir.file.
struct Deck {
    TempDir dir;
    std::string path = dir.file("deck.pptx");

    explicit Deck(std::vector<TestEntry> entries) { testing::write_test_archive(path, entries); }

    // Opens the archive again on each call; an error from opening is passed through unchanged.
    Result<std::vector<std::string>> slides(PartReading reading = PartReading::Lenient) const {
        auto archive = open_package(path);
        if (!archive) return archive.error();
        return slide_parts(*archive, reading);
    }
};

std::vector<std::string> slide_names(const std::vector<std::string>& numbers) {
    std::vector<std::string> names;
    for (const auto& n : numbers) names.push_back("ppt/slides/slide" + n + ".xml");
    return names;
}

TEST(SlideOrderSlideParts, NaturalOrderWithoutAPresentation) {
    // "2" and "02" give equal keys, so the sort must keep their archive order: 2 was written
    // before 02.
    Deck deck(slides_named({"10", "2", "1", "02"}));
    auto slides = deck.slides();
    ASSERT_TRUE(slides.ok()) << slides.error().display();
    // slide2 and slide02 have equal keys and keep their archive order
    EXPECT_EQ(*slides, slide_names({"1", "2", "02", "10"}));
}

std::vector<TestEntry> with_presentation(std::vector<TestEntry> entries, const std::vector<std::string>& listed,
                                         const std::vector<std::pair<std::string, std::string>>& relationships) {
    entries.push_back({"ppt/presentation.xml", presentation_listing(listed)});
    entries.push_back({"ppt/_rels/presentation.xml.rels", presentation_relationships(relationships)});
    return entries;
}

// Cases where the presentation does not cover every slide part exactly once must fall back to name
// order. This holds for both reading modes.
TEST(SlideOrderSlideParts, PresentationOrderOnlyWhenConsistent) {
    const std::vector<std::pair<std::string, std::string>> three = {
        {"rId2", "slides/slide1.xml"}, {"rId3", "slides/slide2.xml"}, {"rId4", "/ppt/slides/slide3.xml"}};
    struct Case {
        std::string what;
        std::vector<std::string> slides;
        std::vector<std::string> listed;
        std::vector<std::pair<std::string, std::string>> relationships;
        std::vector<std::string> expected;
    };
    // "unknown id" case: rId9 has no relationship, so only two of three parts are mapped.
    // "dangling" case: rId5 points at slide8, which is not in the archive. "later duplicate" case:
    // rId2 ends up at slide2 and rId3 at slide1, which gives the order 2, 1.
    const Case cases[] = {
        {"listed order", {"1", "2", "3"}, {"rId4", "rId2", "rId3"}, three, {"3", "1", "2"}},
        {"a slide part the list does not name", {"1", "2", "3", "4"}, {"rId4", "rId2", "rId3"}, three, {"1", "2", "3", "4"}},
        {"a slide listed twice", {"1", "2", "3"}, {"rId4", "rId2", "rId4"}, three, {"1", "2", "3"}},
        {"an unknown id is skipped, then too few", {"1", "2", "3"}, {"rId4", "rId9", "rId3"}, three, {"1", "2", "3"}},
        {"a dangling target", {"1", "2"}, {"rId2", "rId5"}, {{"rId2", "slides/slide2.xml"}, {"rId5", "slides/slide8.xml"}}, {"1", "2"}},
        {"later duplicate relationship wins", {"1", "2"}, {"rId2", "rId3"},
         {{"rId2", "slides/slide1.xml"}, {"rId3", "slides/slide1.xml"}, {"rId2", "slides/slide2.xml"}}, {"2", "1"}},
        {"non-slide types are not slides", {"9"}, {"rId1"}, {}, {"9"}},
    };
    for (const auto& c : cases) {
        Deck deck(with_presentation(slides_named(c.slides), c.listed, c.relationships));
        // With well-formed relationships, Strict and Lenient must give the same result.
        for (const PartReading reading : {PartReading::Lenient, PartReading::Strict}) {
            auto slides = deck.slides(reading);
            ASSERT_TRUE(slides.ok()) << c.what << ": " << slides.error().display();
            EXPECT_EQ(*slides, slide_names(c.expected)) << c.what;
        }
    }
}

TEST(SlideOrderSlideParts, MalformedPresentationRelationshipsAreReadOnlyLeniently) {
    // the part breaks off after rId2: read as far as it goes, the list names
    // only slide1 and the order falls back to the names, so index 0 would be
    // slide1 where the presentation shows slide2 first
    auto entries = with_presentation(slides_named({"1", "2"}), {"rId3", "rId2"},
                                     {{"rId2", "slides/slide1.xml"}, {"rId3", "slides/slide2.xml"}});
    std::string& relationships = entries.back().content;
    // Cuts the part 30 bytes after the start of the rId3 element, which is inside its start tag.
    relationships.resize(relationships.find("<Relationship Id=\"rId3\"") + 30);
    Deck deck(entries);
    auto lenient = deck.slides(PartReading::Lenient);
    ASSERT_TRUE(lenient.ok()) << lenient.error().display();
    EXPECT_EQ(*lenient, slide_names({"1", "2"}));
    auto strict = deck.slides(PartReading::Strict);
    ASSERT_FALSE(strict.ok());
    // Only the 51-character message prefix is compared; any position text after it is ignored.
    EXPECT_EQ(strict.error().display().substr(0, 51), "xml error: unexpected end of input inside start tag");
}

TEST(SlideOrderSlideParts, IndexLookup) {
    Deck deck(with_presentation(slides_named({"1", "2"}), {"rId3", "rId2"},
                                {{"rId2", "slides/slide1.xml"}, {"rId3", "slides/slide2.xml"}}));
    auto archive = open_package(deck.path);
    ASSERT_TRUE(archive.ok());
    // An index at or past the slide count gives none, not an error, and UINT64_MAX does not
    // overflow.
    const std::pair<std::uint64_t, std::optional<std::string>> cases[] = {
        {0, "ppt/slides/slide2.xml"}, {1, "ppt/slides/slide1.xml"}, {2, none}, {UINT64_MAX, none}};
    for (const auto& [index, expected] : cases) {
        auto slide = slide_part_at_index(*archive, index, PartReading::Lenient);
        ASSERT_TRUE(slide.ok());
        EXPECT_EQ(*slide, expected) << index;
    }
}

TEST(SlideOrderSlideParts, Errors) {
    {
        // any entry that cannot be opened
        Deck deck(slides_named({"1", "2"}));
        // Breaks the local header of one slide; the error must name that entry.
        testing::damage_local_header(deck.path, "ppt/slides/slide2.xml");
        auto slides = deck.slides();
        ASSERT_FALSE(slides.ok());
        EXPECT_EQ(slides.error().display(), "zip error: invalid local header of entry ppt/slides/slide2.xml");
    }
    {
        // a presentation part that exists but cannot be opened does not fall back
        Deck deck(with_presentation(slides_named({"1"}), {"rId2"}, {{"rId2", "slides/slide1.xml"}}));
        testing::damage_local_header(deck.path, "ppt/presentation.xml");
        auto archive = open_package(deck.path);
        ASSERT_TRUE(archive.ok());
        // Strict reading must report the damaged presentation part rather than quietly sort by
        // name.
        auto slides = slide_part_at_index(*archive, 0, PartReading::Strict);
        ASSERT_FALSE(slides.ok());
        EXPECT_EQ(slides.error().display(), "zip error: invalid local header of entry ppt/presentation.xml");
    }
    {
        auto entries = slides_named({"1"});
        // There is no relationships part here, yet the malformed presentation XML is still an
        // error.
        entries.push_back({"ppt/presentation.xml", "<p:presentation><p:sldIdLst></p:presentation>"});
        Deck deck(entries);
        auto slides = deck.slides();
        ASSERT_FALSE(slides.ok());
        EXPECT_EQ(slides.error().kind, ErrorKind::Xml);
    }
    {
        auto entries = slides_named({"1"});
        // A 0xFF byte is not valid UTF-8, so reading fails as an io error before any XML parsing.
        entries.push_back({"ppt/presentation.xml", "<p:presentation>\xFF</p:presentation>"});
        Deck deck(entries);
        auto slides = deck.slides();
        ASSERT_FALSE(slides.ok());
        EXPECT_EQ(slides.error().display(), "io error: stream did not contain valid UTF-8");
    }
}

// ---- the corpus ------------------------------------------------------------

// file (relative to the corpus folder) -> slide count, from MANIFEST.tsv
std::map<std::string, std::size_t> manifest_slide_counts() {
    std::ifstream manifest(testing::corpus_dir / "MANIFEST.tsv");
    std::map<std::string, std::size_t> counts;
    std::string line;
    // Skips the header row.
    std::getline(manifest, line);  // header
    while (std::getline(manifest, line)) {
        std::vector<std::string> columns;
        std::stringstream row(line);
        for (std::string column; std::getline(row, column, '\t');) columns.push_back(column);
        // Column 0 is the file path and column 5 the slide count. Rows with fewer than six columns
        // or under malformed/ are skipped, and std::stoul throws if the count is not numeric.
        if (columns.size() > 5 && !columns[0].starts_with("malformed/")) counts[columns[0]] = std::stoul(columns[5]);
    }
    return counts;
}

TEST(SlideOrderCorpus, SlideCountsMatchTheManifest) {
    ZANDREL_REQUIRE_CORPUS();
    auto counts = manifest_slide_counts();
    // The manifest is expected to list 80 sound decks.
    ASSERT_EQ(counts.size(), 80u);
    for (const auto& [file, expected] : counts) {
        auto archive = open_package((testing::corpus_dir / file).string());
        ASSERT_TRUE(archive.ok()) << file << ": " << archive.error().display();
        auto slides = slide_parts(*archive, PartReading::Lenient);
        ASSERT_TRUE(slides.ok()) << file << ": " << slides.error().display();
        EXPECT_EQ(slides->size(), expected) << file;
        // sound decks read the same when every damage would be refused
        auto strictly = slide_parts(*archive, PartReading::Strict);
        ASSERT_TRUE(strictly.ok()) << file << ": " << strictly.error().display();
        EXPECT_EQ(*strictly, *slides) << file;
        // A set the same size as the list means no slide appears twice.
        std::set<std::string> distinct(slides->begin(), slides->end());
        EXPECT_EQ(distinct.size(), slides->size()) << file;
        // Every returned name must be an entry of the archive.
        for (const auto& slide : *slides) EXPECT_TRUE(archive->find(slide).has_value()) << file << " " << slide;
    }
}

TEST(SlideOrderCorpus, TheSlideGapDeckFollowsThePresentation) {
    ZANDREL_REQUIRE_CORPUS();
    auto archive = open_package((testing::corpus_dir / "derived/derived__slidegap__docling__powerpoint_sample.pptx").string());
    ASSERT_TRUE(archive.ok());
    auto slides = slide_parts(*archive, PartReading::Strict);
    ASSERT_TRUE(slides.ok()) << slides.error().display();
    EXPECT_EQ(*slides, slide_names({"1", "7", "3"}));  // natural order would be 1, 3, 7
}

}  // namespace
}  // namespace zandrel
