/*
 * Tests functions that read and edit [Content_Types].xml as text, and those that choose extensions
 * and new part names. types() wraps a body in the map's head and </Types>, so each case states
 * only its Default and Override elements. find_content_type_override compares part names exactly,
 * while part_content_type compares case-insensitively and falls back from an Override to a
 * Default. The ensure functions add a declaration only where none stands, escaping values, and
 * append_content_type_override adds one unconditionally. ensure_part_content_type picks an
 * Override or a Default by its mode. The naming tests run against archives written to a temp dir
 * and against a PartNameSet that gains each name handed out.
 */
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "damaged_archive.hpp"
#include "package_content_types.hpp"
#include "package_reader.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

using testing::TempDir;

const std::string types_head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
const std::string slide_type = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";

// The body goes between the head and </Types>, where the edits below insert their elements.
std::string types(const std::string& body) { return types_head + body + "</Types>"; }

// ---- lookups ---------------------------------------------------------------

TEST(ContentTypesFindOverride, MatchesThePartNameExactly) {
    // The leading "/" of a query is optional, the prefixed ct:Override is matched too, values are
    // compared and returned with entities decoded, and an Override without ContentType yields ""
    // rather than nullopt.
    const std::string text = types(
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/ppt/slides/slide1.xml\" ContentType=\"" + slide_type + "\"/>"
        "<ct:Override PartName=\"/ppt/a&amp;b.xml\" ContentType=\"x/&quot;y&quot;\"/>"
        "<Override PartName=\"/ppt/bare.xml\"/>"
        "<Override PartName=\"/ppt/slides/slide1.xml\" ContentType=\"second\"/>");
    const std::tuple<std::string, std::optional<std::string>> cases[] = {
        {"ppt/slides/slide1.xml", slide_type},
        {"/ppt/slides/slide1.xml", slide_type},  // first match wins
        {"/PPT/slides/slide1.xml", std::nullopt},
        {"ppt/a&b.xml", "x/\"y\""},
        {"ppt/bare.xml", ""},
        {"ppt/slides/slide2.xml", std::nullopt},
        {"xml", std::nullopt},  // Defaults are not overrides
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(find_content_type_override(text, name), expected) << name;
}

TEST(ContentTypesFindOverride, MalformedXmlEndsTheSearch) {
    // The search reads up to the malformed "<x </Types>" and finds nothing after it, without
    // reporting an error.
    const std::string text = types_head + "<Override PartName=\"/a.xml\" ContentType=\"t\"/><x </Types>"
                             "<Override PartName=\"/b.xml\" ContentType=\"u\"/>";
    EXPECT_EQ(find_content_type_override(text, "a.xml"), std::optional<std::string>("t"));
    EXPECT_EQ(find_content_type_override(text, "b.xml"), std::nullopt);
}

// ---- ensure and append -----------------------------------------------------

TEST(ContentTypesEnsureDefault, AddsEachExtensionOnce) {
    // The new Default goes right before </Types>.
    auto once = ensure_default_content_type(types(""), "png", "image/png");
    ASSERT_TRUE(once.ok());
    EXPECT_EQ(*once, types("<Default Extension=\"png\" ContentType=\"image/png\"/>"));
    // An existing Default for the extension stands even with another type, so "image/other" is
    // never written.
    auto twice = ensure_default_content_type(*once, "png", "image/other");
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(*twice, *once);
}

TEST(ContentTypesEnsureDefault, ComparesTheExtensionCaseSensitively) {
    // Extensions compare byte for byte here, unlike in part_content_type, so "png" is added after
    // "PNG".
    const std::string upper = types("<Default Extension=\"PNG\" ContentType=\"image/png\"/>");
    auto lower = ensure_default_content_type(upper, "png", "image/png");
    ASSERT_TRUE(lower.ok());
    EXPECT_EQ(*lower, types("<Default Extension=\"PNG\" ContentType=\"image/png\"/>"
                            "<Default Extension=\"png\" ContentType=\"image/png\"/>"));
}

TEST(ContentTypesEnsureDefault, RecognisesTheEscapedFormOfAValue) {
    // "&", "<" and ">" are written as entities, and the second call must match the escaped stored
    // value against the raw argument to leave the map alone.
    auto first = ensure_default_content_type(types(""), "a&b", "x/<y>");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, types("<Default Extension=\"a&amp;b\" ContentType=\"x/&lt;y&gt;\"/>"));
    auto second = ensure_default_content_type(*first, "a&b", "x/<y>");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, *first);
}

TEST(ContentTypesEnsureOverride, AddsEachPartOnceEscaped) {
    // The part name is given with its leading "/" and written as given.
    auto once = ensure_content_type_override(types(""), "/ppt/slides/slide4.xml", slide_type);
    ASSERT_TRUE(once.ok());
    EXPECT_EQ(*once, types("<Override PartName=\"/ppt/slides/slide4.xml\" ContentType=\"" + slide_type + "\"/>"));
    auto twice = ensure_content_type_override(*once, "/ppt/slides/slide4.xml", slide_type);
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(*twice, *once);

    // The part name is escaped like the content type, and the escaped form is recognised on the
    // next call.
    auto ampersand = ensure_content_type_override(types(""), "/ppt/embeddings/R&D.bin", "t");
    ASSERT_TRUE(ampersand.ok());
    EXPECT_EQ(*ampersand, types("<Override PartName=\"/ppt/embeddings/R&amp;D.bin\" ContentType=\"t\"/>"));
    auto again = ensure_content_type_override(*ampersand, "/ppt/embeddings/R&D.bin", "t");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *ampersand);
}

TEST(ContentTypesAppendOverride, AppendsWithoutProbingOrEscaping) {
    // A duplicate is written as given and "&" stays raw, so the caller must pass escaped text.
    const std::string existing = types("<Override PartName=\"/a.xml\" ContentType=\"t\"/>");
    auto appended = append_content_type_override(existing, "/a.xml", "t&u");
    ASSERT_TRUE(appended.ok());
    EXPECT_EQ(*appended, types("<Override PartName=\"/a.xml\" ContentType=\"t\"/>"
                               "<Override PartName=\"/a.xml\" ContentType=\"t&u\"/>"));
}

TEST(ContentTypesEdits, MissingClosingTagErrors) {
    // The map lacks </Types>, so there is no place to insert.
    const std::string broken = types_head + "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    auto by_default = ensure_default_content_type(broken, "png", "image/png");
    ASSERT_FALSE(by_default.ok());
    EXPECT_EQ(by_default.error().display(), "invalid input: [Content_Types].xml is missing </Types>");
    auto by_override = ensure_content_type_override(broken, "/a.xml", "t");
    ASSERT_FALSE(by_override.ok());
    EXPECT_EQ(by_override.error().display(), "invalid input: [Content_Types].xml is missing </Types>");
    // Appending fails with a decode error, not with the invalid-input error the ensure functions
    // give.
    auto appended = append_content_type_override(broken, "/a.xml", "t");
    ASSERT_FALSE(appended.ok());
    EXPECT_EQ(appended.error().display(), "xml text decode error: expected closing marker </Types>");
    // a declared extension needs no closing tag
    auto declared = ensure_default_content_type(broken, "xml", "application/xml");
    ASSERT_TRUE(declared.ok());
    // The map comes back as it was.
    EXPECT_EQ(*declared, broken);
}

// ---- the content type of a part, and of a new part ----------------------

TEST(ContentTypesOfAPart, OverrideBeforeDefaultCaseInsensitively) {
    // The map has an upper-case XML Default and an Override spelt with a capital S.
    const std::string map = types(
        "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>"
        "<Override PartName=\"/ppt/slides/Slide1.xml\" ContentType=\"" + slide_type + "\"/>");
    const std::tuple<std::string, std::optional<std::string>> cases[] = {
        {"ppt/slides/slide1.xml", slide_type},   // OPC names compare case-insensitively
        {"/PPT/SLIDES/SLIDE1.XML", slide_type},
        {"ppt/slides/slide2.xml", "application/xml"},  // the Default, its extension in another case
        {"ppt/embeddings/oleObject1.bin", "application/vnd.openxmlformats-officedocument.oleObject"},
        {"ppt/media/image1.png", std::nullopt},
    };
    for (const auto& [part, expected] : cases) EXPECT_EQ(part_content_type(map, part), expected) << part;
    // A truncated map gives nullopt, not an error.
    EXPECT_EQ(part_content_type(types_head + "<Override PartName=", "ppt/slides/slide1.xml"), std::nullopt);
}

TEST(ContentTypesOfANewPart, OverrideOnlyWhereNoDeclarationGivesTheType) {
    // Relationship parts share one content type, taken from the library's constant.
    const std::string rels_type = std::string(relationships_content_type);
    const std::string rels_default = "<Default Extension=\"rels\" ContentType=\"" + rels_type + "\"/>";
    const std::string rels_override = "<Override PartName=\"/ppt/slides/_rels/slide2.xml.rels\" ContentType=\"" +
                                      rels_type + "\"/>";
    struct Case {
        std::string body;
        std::string part;
        std::string type;
        std::string expected_body;
    };
    // In the default mode a Default covers the part only when its type is the one wanted;
    // otherwise an Override is written, or a standing one is corrected in place, keeping its
    // position.
    const Case cases[] = {
        // a Default of the same type covers the part
        {rels_default, "ppt/slides/_rels/slide2.xml.rels", rels_type, rels_default},
        // no Default for "rels": an Override, in the package's own style
        {"", "ppt/slides/_rels/slide2.xml.rels", rels_type, rels_override},
        // a Default of another type: an Override for the part
        {"<Default Extension=\"xml\" ContentType=\"application/xml\"/>", "ppt/slides/slide2.xml", slide_type,
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/ppt/slides/slide2.xml\" ContentType=\"" + slide_type + "\"/>"},
        // a leftover Override of the same type stays single
        {"<Override PartName=\"/ppt/slides/slide2.xml\" ContentType=\"" + slide_type + "\"/>",
         "ppt/slides/slide2.xml", slide_type,
         "<Override PartName=\"/ppt/slides/slide2.xml\" ContentType=\"" + slide_type + "\"/>"},
        // a leftover Override of another type gets the new part's type
        {"<Override PartName=\"/ppt/slides/slide2.xml\" ContentType=\"text/plain\"/><Default Extension=\"a\" "
         "ContentType=\"b\"/>",
         "ppt/slides/slide2.xml", slide_type,
         "<Override PartName=\"/ppt/slides/slide2.xml\" ContentType=\"" + slide_type +
             "\"/><Default Extension=\"a\" ContentType=\"b\"/>"},
        // values are escaped
        {"", "ppt/a&b.bin", "x/<y>", "<Override PartName=\"/ppt/a&amp;b.bin\" ContentType=\"x/&lt;y&gt;\"/>"},
    };
    for (const Case& c : cases) {
        auto result = ensure_part_content_type(types(c.body), c.part, c.type);
        ASSERT_TRUE(result.ok()) << c.part;
        EXPECT_EQ(*result, types(c.expected_body)) << c.part;
        // Reading back checks that each result declares the requested type for the part.
        EXPECT_EQ(part_content_type(*result, c.part), c.type) << c.part;
    }
    // A map that is only the head fails like the other ensure functions.
    auto broken = ensure_part_content_type(types_head, "ppt/slides/slide2.xml", slide_type);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().display(), "invalid input: [Content_Types].xml is missing </Types>");
}

TEST(ContentTypesOfANewPart, ExtensionDefaultWhereNoDefaultNamesTheExtension) {
    const std::string png_default = "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    struct Case {
        std::string body;
        std::string part;
        std::string type;
        std::string expected_body;
    };
    // In ExtensionDefault mode a Default for the lower-cased extension is preferred, and an
    // Override is written only where no Default can give the type.
    const Case cases[] = {
        {"", "ppt/media/image1.png", "image/png", png_default},
        // the Default is written lower-cased
        {"", "ppt/media/Clip1.MP4", "video/mp4", "<Default Extension=\"mp4\" ContentType=\"video/mp4\"/>"},
        // a Default in another case covers the part already
        {"<Default Extension=\"PNG\" ContentType=\"image/png\"/>", "ppt/media/image1.png", "image/png",
         "<Default Extension=\"PNG\" ContentType=\"image/png\"/>"},
        // a Default of another type, in any case, keeps its type for the
        // parts it covers; the new part gets an Override
        {"<Default Extension=\"Mp4\" ContentType=\"video/unknown\"/>", "ppt/media/media1.mp4", "video/mp4",
         "<Default Extension=\"Mp4\" ContentType=\"video/unknown\"/>"
         "<Override PartName=\"/ppt/media/media1.mp4\" ContentType=\"video/mp4\"/>"},
        // an Override of another type for the part itself gets the new type
        {"<Override PartName=\"/ppt/media/image1.png\" ContentType=\"image/gif\"/>" + png_default,
         "ppt/media/image1.png", "image/png",
         "<Override PartName=\"/ppt/media/image1.png\" ContentType=\"image/png\"/>" + png_default},
        // no extension, or an empty one: only an Override can declare it
        {"", "ppt/media/blob", "application/octet-stream",
         "<Override PartName=\"/ppt/media/blob\" ContentType=\"application/octet-stream\"/>"},
        {"", "ppt/media/photo.", "image/png", "<Override PartName=\"/ppt/media/photo.\" ContentType=\"image/png\"/>"},
        // a "." in a folder name is no extension
        {"", "ppt/a.b/blob", "x/y", "<Override PartName=\"/ppt/a.b/blob\" ContentType=\"x/y\"/>"},
        {"", "ppt/media/x.a&b", "x/<y>", "<Default Extension=\"a&amp;b\" ContentType=\"x/&lt;y&gt;\"/>"},
    };
    for (const Case& c : cases) {
        auto result = ensure_part_content_type(types(c.body), c.part, c.type, TypeDeclaration::ExtensionDefault);
        ASSERT_TRUE(result.ok()) << c.part;
        EXPECT_EQ(*result, types(c.expected_body)) << c.part;
        // Each result must resolve to the wanted type, even where an Override overrules a fitting
        // Default.
        EXPECT_EQ(part_content_type(*result, c.part), c.type) << c.part;
    }
    // one Default serves every later part of the extension
    auto first = ensure_part_content_type(types(""), "ppt/media/image1.png", "image/png",
                                          TypeDeclaration::ExtensionDefault);
    ASSERT_TRUE(first.ok());
    // The png Default already covers "image2.PNG" case-insensitively, so nothing is added.
    auto second = ensure_part_content_type(*first, "ppt/media/image2.PNG", "image/png",
                                           TypeDeclaration::ExtensionDefault);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, types(png_default));

    // Without </Types> this mode fails with the same message.
    auto broken = ensure_part_content_type(types_head, "ppt/media/image1.png", "image/png",
                                           TypeDeclaration::ExtensionDefault);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().display(), "invalid input: [Content_Types].xml is missing </Types>");
}

// ---- extensions and media types -------------------------------------------

TEST(ContentTypesExtensions, MediaExtensionOfTheLastComponent) {
    // Only the last path component counts, with trailing "/" and "." components passed over;
    // ".png" has no extension while "..png" does; only A-Z are lowered, and the name must be
    // UTF-8.
    const std::tuple<std::string, std::optional<std::string>> cases[] = {
        {"/tmp/Photo.JPEG", "jpeg"},
        {"clip.Mp4", "mp4"},
        {"archive.tar.GZ", "gz"},
        {"dir.d/file", std::nullopt},
        {"/tmp/.png", std::nullopt},
        {"photo.", std::nullopt},  // would name a part "image1."
        {"..png", "png"},
        {"a/b.png/", "png"},
        {"a/b.png/.", "png"},
        {"a/..", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"x.\xC3\x89X", "\xC3\x89x"},  // only A-Z are lowered
        {"x.\xFF", std::nullopt},       // not UTF-8
    };
    for (const auto& [path, expected] : cases) {
        // The second argument names the kind of file in the error message.
        auto extension = media_extension(path, "movie");
        if (expected) {
            ASSERT_TRUE(extension.ok()) << path << ": " << extension.error().display();
            EXPECT_EQ(*extension, *expected) << path;
        } else {
            ASSERT_FALSE(extension.ok()) << path;
            EXPECT_EQ(extension.error().display(), "invalid input: movie path has no extension: " + path);
        }
    }
}

TEST(ContentTypesExtensions, ImageExtensionsAndTheirTypes) {
    // Extensions are lower-cased and normalised: jpeg, jpe and jfif become jpg, and tif becomes
    // tiff.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"a.png", "png", "image/png"},     {"Photo.JPEG", "jpg", "image/jpeg"}, {"x.Jpe", "jpg", "image/jpeg"},
        {"x.jfif", "jpg", "image/jpeg"},   {"x.jpg", "jpg", "image/jpeg"},      {"scan.TIF", "tiff", "image/tiff"},
        {"scan.tiff", "tiff", "image/tiff"}, {"a.GIF", "gif", "image/gif"},     {"a.bmp", "bmp", "image/bmp"},
    };
    for (const auto& [path, extension, type] : cases) {
        auto found = image_extension(path);
        ASSERT_TRUE(found.ok()) << path;
        EXPECT_EQ(*found, extension) << path;
        auto media_type = image_content_type(*found);
        ASSERT_TRUE(media_type.ok()) << path;
        EXPECT_EQ(*media_type, type) << path;
    }
    // image_content_type also takes the unnormalised jpeg and tif.
    EXPECT_EQ(image_content_type("jpeg").value(), "image/jpeg");
    EXPECT_EQ(image_content_type("tif").value(), "image/tiff");

    // image_extension accepts any extension; image_content_type is where an unsupported one such
    // as webp fails.
    auto webp = image_extension("x.webp");
    ASSERT_TRUE(webp.ok());
    auto unsupported = image_content_type(*webp);
    ASSERT_FALSE(unsupported.ok());
    EXPECT_EQ(unsupported.error().display(), "invalid input: unsupported image extension: webp");
    auto none = image_extension("noext");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().display(), "invalid input: image path has no extension: noext");
}

// ---- part naming -----------------------------------------------------------

TEST(ContentTypesNaming, NumberedMediaAndEmbeddingNamesFillGaps) {
    TempDir dir;
    const std::string path = dir.file("deck.pptx");
    // The archive holds a folder entry and names that differ from others only in case.
    testing::write_test_archive(path, {
        {"ppt/media/", ""},
        {"ppt/media/image1.png", "a"},
        {"ppt/media/image2.jpg", "b"},
        {"ppt/media/image3.png", "c"},
        {"ppt/media/Image2.PNG", "g"},  // names compare ignoring case
        {"ppt/media/media1.mp4", "d"},
        {"ppt/embeddings/oleObject1.bin", "e"},
        {"ppt/embeddings/OLEOBJECT2.BIN", "f"},
    });
    auto archive = open_package(path);
    ASSERT_TRUE(archive.ok());
    // Numbers go by stem and extension together: image1.png does not block image1.jpg, while
    // image1, Image2.PNG and image3 leave 4 as the first free png; each call gives the lowest free
    // number.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"image", "png", "ppt/media/image4.png"},
        {"image", "jpg", "ppt/media/image1.jpg"},
        {"image", "gif", "ppt/media/image1.gif"},
        {"media", "mp4", "ppt/media/media2.mp4"},
    };
    for (const auto& [prefix, extension, expected] : cases) {
        auto name = next_numbered_media_part(*archive, prefix, extension);
        ASSERT_TRUE(name.ok()) << name.error().display();
        EXPECT_EQ(*name, expected);
    }
    // Both embedding names count, the upper-case one too, so 3 is next.
    auto embedding = next_embedding_part(*archive);
    ASSERT_TRUE(embedding.ok());
    EXPECT_EQ(*embedding, "ppt/embeddings/oleObject3.bin");
    // All eight entries are listed, the folder entry first as written.
    auto names = list_part_names(*archive);
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names->size(), 8u);
    EXPECT_EQ(names->front(), "ppt/media/");
}

TEST(ContentTypesNaming, AnEntryThatCannotBeOpenedIsAZipError) {
    TempDir dir;
    const std::string path = dir.file("deck.pptx");
    testing::write_test_archive(path, {{"ppt/media/image1.png", "a"}, {"docProps/app.xml", "<x/>"}});
    // The damage is to an entry outside ppt/media, and the package still opens.
    testing::damage_local_header(path, "docProps/app.xml");
    auto archive = open_package(path);
    ASSERT_TRUE(archive.ok());
    // Naming still fails with a Zip error naming that entry.
    auto media = next_numbered_media_part(*archive, "image", "png");
    ASSERT_FALSE(media.ok());
    EXPECT_EQ(media.error().kind, ErrorKind::Zip);
    EXPECT_EQ(media.error().display(), "zip error: invalid local header of entry docProps/app.xml");
    auto embedding = next_embedding_part(*archive);
    ASSERT_FALSE(embedding.ok());
    EXPECT_EQ(embedding.error().kind, ErrorKind::Zip);
}

TEST(ContentTypesNaming, NextFreeNumberedPartFollowsTheModel) {
    PartNameSet used = {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml"};
    // The number ending the model's stem is replaced by the lowest number free in used, and the
    // new name is added to used, so a second call gives 4.
    EXPECT_EQ(next_free_numbered_part(used, "ppt/slides/slide7.xml"), "ppt/slides/slide3.xml");
    EXPECT_EQ(next_free_numbered_part(used, "ppt/slides/slide7.xml"), "ppt/slides/slide4.xml");
    EXPECT_TRUE(used.contains("ppt/slides/slide4.xml"));

    PartNameSet empty;
    // With an empty set every model yields 1: a stem without digits gets 1 appended, digits in
    // folder names stay, and the extension starts at the last dot, so "x.tar.gz" numbers "x.tar".
    const std::pair<std::string, std::string> cases[] = {
        {"ppt/notesSlides/notesSlide12.xml", "ppt/notesSlides/notesSlide1.xml"},
        {"ppt/charts/chart3.xml", "ppt/charts/chart1.xml"},
        {"ppt/embeddings/Microsoft_Excel_Worksheet12.xlsx", "ppt/embeddings/Microsoft_Excel_Worksheet1.xlsx"},
        {"ppt/media/image", "ppt/media/image1"},
        {"chart2.xml", "chart1.xml"},
        {"ppt/a1.b2/c3", "ppt/a1.b2/c1"},
        {"ppt/x.tar.gz", "ppt/x.tar1.gz"},
    };
    for (const auto& [model, expected] : cases) EXPECT_EQ(next_free_numbered_part(empty, model), expected) << model;
}

}  // namespace
}  // namespace zandrel
