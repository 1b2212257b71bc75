// Every shape operation end to end on a small package: the record, where the
// markup goes, and that only the slide changes; what is refused before any
// file is touched; real decks.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json_output.hpp"
#include "package_reader.hpp"
#include "shape_builders.hpp"
#include "shape_operations.hpp"
#include "shape_test_support.hpp"
#include "slide_order.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::rect_shape;
using testing::slide_xml;
using testing::stored_entry_bytes;
using testing::TempDir;

// The part that slide index 0 resolves to in the fixture deck, as `expect_record` checks.
const std::string slide1_part = "ppt/slides/slide1.xml";

// Group 5 holds a shape and group 7, which holds a shape and group 8; the
// largest id is 10, so new shapes start at 11. The arguments go last into
// groups 5, 7, 8 and the tree.
std::string first_slide(std::string_view g5, std::string_view g7, std::string_view g8, std::string_view tree) {
    // The ids used are 2, 10, 5, 6, 7, 3, 8 and 9. Group 8 is built first because it becomes the
    // last fixed child of group 7, which in turn sits inside group 5.
    const std::string group_8 = group_shape(8, rect_shape(9) + std::string(g8));
    const std::string group_7 = group_shape(7, rect_shape(3) + group_8 + std::string(g7));
    // Each extra argument follows the fixed children of its container, so it stands at the
    // position a new shape takes there.
    return slide_xml(rect_shape(2) + rect_shape(10) + group_shape(5, rect_shape(6) + group_7 + std::string(g5)) +
                     std::string(tree));
}

// Every test starts from a two-slide deck whose first slide is the untouched `first_slide`,
// written to `input`. The operations write `output`, so each call starts from the same input and
// the same largest id.
class ShapeOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto entries = testing::deck_entries(2);
        testing::set_entry(entries, slide1_part, first_slide("", "", "", ""));
        testing::write_test_archive(input, entries);
    }

    // The slide as the operation should have left it.
    void expect_slide(const std::string& expected) {
        // Reads the result back from `output`, never from `input`.
        auto archive = open_package(output);
        ASSERT_TRUE(archive.ok()) << archive.error().display();
        EXPECT_EQ(testing::content_of(*archive, slide1_part), expected);
    }

    // Every entry but the slide copied raw: same order, same stored bytes.
    void expect_only_slide_replaced() {
        auto in = open_package(input);
        auto out = open_package(output);
        ASSERT_TRUE(in.ok() && out.ok());
        // Names are compared for every entry, the slide included, so the order is checked too.
        // Bytes and CRC are compared for all the others, so they must be copied as stored, without
        // recompression.
        ASSERT_EQ(out->entry_count(), in->entry_count());
        for (std::size_t i = 0; i < in->entry_count(); ++i) {
            ASSERT_EQ(out->entry(i).name, in->entry(i).name);
            if (in->entry(i).name == slide1_part) continue;
            EXPECT_EQ(stored_entry_bytes(*out, i), stored_entry_bytes(*in, i)) << in->entry(i).name;
            EXPECT_EQ(out->entry(i).crc32, in->entry(i).crc32) << in->entry(i).name;
        }
    }

    template <class Record>
    void expect_record(const Result<Record>& record, std::uint64_t shape_id) {
        ASSERT_TRUE(record.ok()) << record.error().display();
        EXPECT_EQ(record->path, output);
        EXPECT_EQ(record->slide_index, 0u);
        EXPECT_EQ(record->slide_part, slide1_part);
        EXPECT_EQ(record->shape_id, shape_id);
        // The record counts the package's parts, which here is the fixture deck's entry count.
        EXPECT_EQ(record->part_count, testing::deck_entries(2).size());
        EXPECT_FALSE(record->has_vba);
        expect_only_slide_replaced();
    }

    TempDir dir;
    std::string input = dir.file("in.pptx");
    // The `out` directory does not exist beforehand, so the operation has to create it.
    std::string output = dir.file("out/added.pptx");
    // x, y, width and height of the box every shape takes unless a test sets its own.
    Rect box{1, 2, 3, 4};
};

// A request on `input` and `output`, every other member at its default.
template <class Request>
Request request(const std::string& input, const std::string& output) {
    // The other members keep their defaults: slide 0, the tree as target, and no optional values.
    Request request;
    request.input = {input};
    request.output = {output};
    return request;
}

ShapeTarget at_group(std::uint64_t group, std::optional<std::uint64_t> nested = std::nullopt,
                     std::optional<std::uint64_t> deeper = std::nullopt) {
    return {ShapeTarget::Kind::Group, GroupAddress{group, nested, deeper}};
}

// With the default target the text box goes last in the tree and takes id 11, one past the largest
// id, 10.
TEST_F(ShapeOperationsTest, TextBoxesGoLastInTheTreeOrInAGroupInANewGroup) {
    auto text_box = request<AddTextBox>(input, output);
    text_box.box = box;
    auto added = add_slide_text_box_impl(text_box);
    expect_record(added, 11);
    expect_slide(first_slide("", "", "", *text_box_shape_xml(11, box, std::nullopt)));
    // The record serialises its fields in this fixed key order.
    EXPECT_EQ(to_pretty_json(Json(*added)),
              "{\n  \"path\": \"" + output + "\",\n  \"slide_index\": 0,\n  \"slide_part\": \"" + slide1_part +
                  "\",\n  \"shape_id\": 11,\n  \"part_count\": " +
                  std::to_string(testing::deck_entries(2).size()) + ",\n  \"has_vba\": false\n}");

    // `NewGroupInGroup` at group 0, which is group 5, wraps the text box in a new group at the end
    // of group 5. The group takes id 11 and the text box 12. Each call reads the unchanged input,
    // so the ids start from 11 again.
    text_box.target = {ShapeTarget::Kind::NewGroupInGroup, GroupAddress{0, {}, {}}};
    text_box.text = "a\nb";
    auto wrapped = add_slide_text_box_impl(text_box);
    expect_record(wrapped, 12);
    expect_slide(first_slide(group_shape_with_child_xml(11, *text_box_shape_xml(12, box, "a\nb")), "", "", ""));
}

TEST_F(ShapeOperationsTest, AutoShapesConnectorsAndFreeformsAtEachDepth) {
    auto auto_shape = request<AddAutoShape>(input, output);
    // Group index 0 is group 5, the only top-level group.
    auto_shape.target = at_group(0);
    auto_shape.preset_geometry = "ellipse";
    auto_shape.box = box;
    auto_shape.text = "x";
    auto_shape.adjustment_guides = {{{"adj", 5}}};
    auto shape = add_slide_auto_shape_impl(auto_shape);
    expect_record(shape, 11);
    EXPECT_EQ(shape->preset_geometry, "ellipse");
    expect_slide(first_slide(*auto_shape_xml(11, "Oval", "ellipse", box, "x", auto_shape.adjustment_guides.value), "",
                             "", ""));

    auto connector = request<AddConnector>(input, output);
    // Group 5's children are shape 6 at index 0 and group 7 at index 1.
    connector.target = at_group(0, 1);
    connector.preset_geometry = "bentConnector3";
    connector.ends = {{5, 6}, {1, 2}};
    // With a shape id but no index, the begin glue becomes `Connection{3, 0}`, as the built XML
    // shows. With an index but no shape id, the end glue has no connection.
    connector.begin_glue = {3, std::nullopt};
    connector.end_glue = {std::nullopt, 2};
    auto connected = add_slide_connector_impl(connector);
    expect_record(connected, 11);
    const std::string connector_xml =
        *connector_shape_xml(11, "bentConnector3", connector.ends, Connection{3, 0}, std::nullopt);
    EXPECT_NE(connector_xml.find("<p:cNvCxnSpPr><a:stCxn id=\"3\" idx=\"0\"/></p:cNvCxnSpPr>"), std::string::npos);
    expect_slide(first_slide("", connector_xml, "", ""));

    const std::vector<FreeformPathOperation> path = {{FreeformPathOperation::Type::MoveTo, 0, 0},
                                                     {FreeformPathOperation::Type::Close}};
    auto freeform = request<AddFreeformShape>(input, output);
    // Group 7's children are shape 3 and group 8, so index 1 reaches group 8.
    freeform.target = at_group(0, 1, 1);
    freeform.box = {-1, 2, 3, 4};
    freeform.path_w = 10;
    freeform.path_h = 10;
    freeform.operations = {path};
    auto drawn = add_slide_freeform_shape_impl(freeform);
    expect_record(drawn, 11);
    expect_slide(first_slide("", "", *freeform_shape_xml(11, freeform.box, 10, 10, path, std::nullopt), ""));
}

// The begin shape takes 11, the end shape 12 and the connector 13, in that order and side by side
// at the target. The record reports the connector's id and preset.
TEST_F(ShapeOperationsTest, ConnectorWithAutoShapesTakesThreeIdsAndGluesToThem) {
    auto joined = request<AddConnectedConnectorWithAutoShapes>(input, output);
    joined.begin_preset_geometry = "rect";
    joined.begin_box = box;
    joined.end_preset_geometry = "ellipse";
    joined.end_box = {5, 6, 7, 8};
    joined.connector_preset_geometry = "line";
    joined.connector = {{0, 0}, {9, 9}};
    // These indices become the `idx` of the connector's `stCxn` and `endCxn`, which point at ids
    // 11 and 12.
    joined.begin_cxn_pt_idx = 3;
    joined.end_cxn_pt_idx = 1;
    auto added = add_slide_connected_connector_with_auto_shapes(joined);
    expect_record(added, 13);
    EXPECT_EQ(added->preset_geometry, "line");
    const std::string expected = *auto_shape_xml(11, "Rectangle", "rect", box, std::nullopt, {}) +
                                 *auto_shape_xml(12, "Oval", "ellipse", joined.end_box, std::nullopt, {}) +
                                 *connector_shape_xml(13, "line", joined.connector, Connection{11, 3}, Connection{12, 1});
    EXPECT_NE(expected.find("<a:stCxn id=\"11\" idx=\"3\"/><a:endCxn id=\"12\" idx=\"1\"/>"), std::string::npos);
    expect_slide(first_slide("", "", "", expected));

    joined.target = at_group(0);
    expect_record(add_slide_connected_connector_with_auto_shapes(joined), 13);
    expect_slide(first_slide(expected, "", "", ""));
}

TEST_F(ShapeOperationsTest, GroupsAndGroupingExistingChildren) {
    auto group = request<AddGroupShape>(input, output);
    // An empty group at the third depth goes after shape 9 inside group 8.
    group.target = at_group(0, 1, 1);
    expect_record(add_slide_group_shape(group), 11);
    expect_slide(first_slide("", "", empty_group_shape_xml(11), ""));

    auto grouping = request<GroupExistingChildren>(input, output);
    // This addresses group 7, the group whose existing children are moved.
    grouping.group = {0, 1, {}};
    // The new group holds the children in the order listed: index 1, which is group 8, then index
    // 0, which is shape 3.
    grouping.child_indices = {1, 0};
    auto moved = group_slide_existing_group_children(grouping);
    expect_record(moved, 11);
    // group 7's only child is now the new group, holding group 8 and then shape 3
    const std::string group_8 = group_shape(8, rect_shape(9));
    // The new group's name reads "Group 10", one less than its id, 11. Its frame and child frame
    // are both at 0,0 and 10 by 10.
    const std::string new_group = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"11\" name=\"Group 10\"/><p:cNvGrpSpPr/>"
                                  "<p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                                  "<a:ext cx=\"10\" cy=\"10\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"10\" "
                                  "cy=\"10\"/></a:xfrm></p:grpSpPr>" +
                                  group_8 + rect_shape(3) + "</p:grpSp>";
    // Built by hand because group 7 no longer starts with shape 3, which `first_slide` always puts
    // first.
    expect_slide(slide_xml(rect_shape(2) + rect_shape(10) +
                           group_shape(5, rect_shape(6) + group_shape(7, new_group))));
}

TEST_F(ShapeOperationsTest, RefusedBeforeAnyFileIsTouched) {
    // Neither the input nor any part of the output path exists. A refusal here proves the request
    // was checked before anything was read or created.
    const std::string missing = dir.file("missing.pptx");
    const std::string nested_output = dir.file("not/yet/out.pptx");
    const auto expect_refused = [&](const auto& result, const std::string& message) {
        ASSERT_FALSE(result.ok()) << message;
        // The message only has to begin with the expected text, since range messages go on past
        // it.
        EXPECT_TRUE(result.error().display().starts_with("invalid input: " + message)) << result.error().display();
        // `not` would be the first directory made for the output, so its absence shows nothing was
        // created.
        EXPECT_FALSE(std::filesystem::exists(dir.file("not"))) << message;
    };

    auto auto_shape = request<AddAutoShape>(missing, nested_output);
    // Presets match exactly; `"Rect"` with a capital letter is refused.
    auto_shape.preset_geometry = "Rect";
    expect_refused(add_slide_auto_shape_impl(auto_shape), "unsupported auto shape preset geometry: Rect");
    // Each step puts the previous field right again, so only one check fails at a time.
    auto_shape.preset_geometry = "rect";
    // A double quote in a guide name is refused, since the name goes into the markup.
    auto_shape.adjustment_guides.value = {{"a\"b", 1}};
    expect_refused(add_slide_auto_shape_impl(auto_shape), "adjustment guide name is not valid: a\"b");

    auto text_box = request<AddTextBox>(missing, nested_output);
    text_box.box.x_emu = 27273042316901;
    expect_refused(add_slide_text_box_impl(text_box), "x_emu 27273042316901 is outside the range");
    text_box.box.x_emu = 0;
    // U+0007 cannot appear in XML 1.0 text, even escaped.
    text_box.text = "bell \x07";
    expect_refused(add_slide_text_box_impl(text_box), "text contains a character that XML does not allow");

    auto connector = request<AddConnector>(missing, nested_output);
    connector.preset_geometry = "straightConnector1";
    // `straightConnector1` is refused here although it is a connector preset.
    expect_refused(add_slide_connector_impl(connector), "unsupported connector preset geometry: straightConnector1");
    connector.preset_geometry = "line";
    // One past the largest 32-bit shape id.
    connector.begin_glue.shape_id = 4294967296;
    expect_refused(add_slide_connector_impl(connector),
                   "begin_shape_id 4294967296 is outside the range 0 to 4294967295");

    auto joined = request<AddConnectedConnectorWithAutoShapes>(missing, nested_output);
    joined.begin_preset_geometry = "rect";
    // The end shape goes through the auto shape check, so `"line"` is refused even though the
    // connector itself may use it.
    joined.end_preset_geometry = "line";
    joined.connector_preset_geometry = "line";
    expect_refused(add_slide_connected_connector_with_auto_shapes(joined),
                   "unsupported auto shape preset geometry: line");
    joined.end_preset_geometry = "rect";
    joined.connector.end.y_emu = 27273042316901;
    expect_refused(add_slide_connected_connector_with_auto_shapes(joined),
                   "connector_end_y_emu 27273042316901 is outside the range");
    joined.connector.end.y_emu = 0;
    joined.end_cxn_pt_idx = 4294967296;
    expect_refused(add_slide_connected_connector_with_auto_shapes(joined),
                   "end_cxn_pt_idx 4294967296 is outside the range 0 to 4294967295");

    auto freeform = request<AddFreeformShape>(missing, nested_output);
    // By default the request has no path operations.
    expect_refused(add_slide_freeform_shape_impl(freeform), "freeform shape requires at least one path operation");

    auto grouping = request<GroupExistingChildren>(missing, nested_output);
    expect_refused(group_slide_existing_group_children(grouping), "at least one group child is required");
    grouping.child_indices = {0, 0};
    // A child listed twice is refused before any slide is read.
    expect_refused(group_slide_existing_group_children(grouping), "group child index 0 is repeated");
}

// Unlike the refusals above, these fail only after the slide is read. The output directory already
// exists by then, but no output file is written.
TEST_F(ShapeOperationsTest, TargetsThatAreNotThereWriteNothing) {
    struct Case {
        std::uint64_t slide_index;
        ShapeTarget target;
        std::string message;
    };
    // The deck has slides 0 and 1 only. At `at_group(0, 0)`, child 0 of group 5 is shape 6; at
    // `(0, 1, 0)`, child 0 of group 7 is shape 3. Group 7 has two children, so index 2 is missing.
    const std::vector<Case> cases = {
        {2, {}, "slide index 2 was not found"},
        {0, at_group(1), "group shape index 1 was not found"},
        {0, at_group(0, 0), "nested group child index 0 is not a group shape"},
        {0, at_group(0, 1, 0), "deeper nested group child index 0 is not a group shape"},
        {0, at_group(0, 1, 2), "deeper nested group child index 2 was not found"},
    };
    for (const Case& c : cases) {
        auto text_box = request<AddTextBox>(input, output);
        text_box.slide_index = c.slide_index;
        text_box.target = c.target;
        auto refused = add_slide_text_box_impl(text_box);
        ASSERT_FALSE(refused.ok()) << c.message;
        EXPECT_EQ(refused.error().display(), "invalid input: " + c.message);
        EXPECT_TRUE(std::filesystem::is_directory(dir.file("out")));  // made before the input is opened
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST_F(ShapeOperationsTest, Utf16SlideIsWrittenBackAsUtf8) {
    std::string declared_utf16 = first_slide("", "", "", "");
    // Only the declaration claims UTF-16; the bytes are changed below.
    declared_utf16.replace(declared_utf16.find("UTF-8"), 5, "UTF-16");
    std::string utf16 = "\xFF\xFE";
    // A little-endian byte order mark, then each byte followed by a zero byte. This gives real
    // UTF-16 only because the slide text is ASCII.
    for (char c : declared_utf16) utf16 += std::string{c, '\0'};
    auto entries = testing::deck_entries(2);
    testing::set_entry(entries, slide1_part, utf16);
    testing::write_test_archive(input, entries);
    expect_record(add_slide_group_shape(request<AddGroupShape>(input, output)), 11);
    // The expected slide is the original UTF-8 text, declaration included, with the group added.
    expect_slide(first_slide("", "", "", empty_group_shape_xml(11)));
}

// Every real deck takes a text box and an empty group on its first slide;
// nothing else in the package changes, and the slide still reads to its end.
TEST(ShapeCorpus, EveryDeckTakesShapesOnItsFirstSlide) {
    ZANDREL_REQUIRE_CORPUS();
    TempDir dir;
    std::size_t decks_with_slides = 0;
    for (const auto& deck : testing::valid_corpus_decks()) {
        const std::string name = deck.filename().string();
        auto archive = open_package(deck.string());
        ASSERT_TRUE(archive.ok()) << name;
        // Strict reading of slide index 0; an empty result means the deck has no slides and is
        // skipped.
        auto first = slide_part_at_index(*archive, 0, PartReading::Strict);
        ASSERT_TRUE(first.ok()) << name << ": " << first.error().display();
        if (!*first) continue;
        ++decks_with_slides;
        const std::string output = dir.file(name);
        auto text_box = request<AddTextBox>(deck.string(), output);
        text_box.box = {1, 2, 3, 4};
        text_box.text = "corpus";
        auto added = add_slide_text_box_impl(text_box);
        ASSERT_TRUE(added.ok()) << name << ": " << added.error().display();
        auto out = open_package(output);
        ASSERT_TRUE(out.ok()) << name;
        ASSERT_EQ(out->entry_count(), archive->entry_count()) << name;
        // Every entry but the first slide must keep its stored bytes; the slide itself is checked
        // below.
        for (std::size_t i = 0; i < archive->entry_count(); ++i)
            if (archive->entry(i).name != **first)
                EXPECT_EQ(stored_entry_bytes(*out, i), stored_entry_bytes(*archive, i)) << name << " " << archive->entry(i).name;
        auto slide = read_archive_text(*out, **first);
        ASSERT_TRUE(slide.ok() && slide->has_value()) << name;
        XmlStreamReader reader(**slide);
        Result<XmlEvent> event = reader.next();
        while (event && event->kind != XmlEventKind::EndOfInput) event = reader.next();
        ASSERT_TRUE(event.ok()) << name << ": " << event.error().display();
        // A depth of zero at the end means every element the slide opens is closed again.
        EXPECT_EQ(reader.open_depth(), 0u) << name;
        // The text appears unescaped between tags, since `"corpus"` holds no character that needs
        // escaping.
        EXPECT_NE(slide->value().find(">corpus</"), std::string::npos) << name;
    }
    // Guards against a corpus that is nearly empty or whose decks mostly go unread.
    EXPECT_GT(decks_with_slides, 50u);
}

}  // namespace
}  // namespace zandrel
