"""Pictures: which media part a new picture gets (a new numbered one, or an
identical image the package holds under "ppt/media/image*"), how the
content types learn its extension, and replacing the image behind a
relationship id on every slide or on one slide, where an image shared with
other parts is written anew for that slide alone."""

import json
import zipfile

import pptx
import pytest

import zandrel_native as zn
from conftest import assert_adds_no_problem
from fixtures import (deck_parts, image_bytes, picture, relationships_xml, slide_xml, text_box,
                      write_package)
from media_checks import (CONTENT_TYPES, add_and_check, assert_entries_kept, content_types,
                          relationships)

RED, BLUE = image_bytes("png", (255, 0, 0)), image_bytes("png", (0, 0, 255))
SLIDE1_RELS = "ppt/slides/_rels/slide1.xml.rels"
IMAGE_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"


def with_defaults(parts, defaults):
    """The content types of `deck_parts` with Defaults for more extensions."""
    added = "".join(f'<Default Extension="{e}" ContentType="{t}"/>' for e, t in defaults.items())
    parts[CONTENT_TYPES] = parts[CONTENT_TYPES].replace("<Override ", added + "<Override ", 1)
    return parts


def picture_deck(path, targets, media=None, slide_relationships=None):
    """A deck whose slide i shows the image of relationship "rId2", targeted
    at `targets[i]` (None: a slide without pictures)."""
    slides = [slide_xml(text_box(2, "T", "Hello") + (picture(3, "rId2") if t else "")) for t in targets]
    parts = with_defaults(deck_parts(slides), {"jpg": "image/jpeg", "jpeg": "image/jpeg", "gif": "image/gif"})
    for i, target in enumerate(targets, start=1):
        rels = [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml")]
        rels += [("rId2", "image", target)] if target else []
        rels += (slide_relationships or {}).get(i, [])
        parts[f"ppt/slides/_rels/slide{i}.xml.rels"] = relationships_xml(rels)
    parts.update(media or {})
    return write_package(path, parts)


def image_file(tmp_path, name, data):
    path = tmp_path / "files" / name
    path.parent.mkdir(exist_ok=True)
    path.write_bytes(data)
    return str(path)


# media parts in the package, file added, its bytes, media part expected, reused
MEDIA_PARTS = [
    ({}, "photo.JPEG", "jpeg", "ppt/media/image1.jpg", False),
    ({"ppt/media/image1.png": BLUE, "ppt/media/image3.png": image_bytes("png", (1, 1, 1))}, "new.png", "png",
     "ppt/media/image2.png", False),
    ({"ppt/media/image1.png": BLUE, "ppt/media/image7.png": RED}, "red.png", "png", "ppt/media/image7.png", True),
    ({"ppt/media/image7.png": RED}, "red.PNG", "png", "ppt/media/image7.png", True),
    ({"ppt/media/image_logo.png": RED}, "red.png", "png", "ppt/media/image_logo.png", True),
    # only "ppt/media/image*" with the same extension is compared
    ({"ppt/media/picture.png": RED}, "red.png", "png", "ppt/media/image1.png", False),
    ({"ppt/media/image1.gif": RED}, "red.png", "png", "ppt/media/image1.png", False),
    ({"ppt/media/image1.jpeg": image_bytes("jpeg")}, "same.jpg", "jpeg", "ppt/media/image1.jpg", False),
    ({"ppt/images/image1.png": RED}, "red.png", "png", "ppt/media/image1.png", False),
    # part names compare ignoring case, so "image1.png" is taken
    ({"ppt/media/IMAGE1.PNG": BLUE}, "red.png", "png", "ppt/media/image2.png", False),
]


@pytest.mark.parametrize("media, file_name, kind, image_part, reused", MEDIA_PARTS)
def test_the_media_part_of_a_new_picture(tmp_path, media, file_name, kind, image_part, reused):
    data = RED if kind == "png" else image_bytes(kind)
    deck = picture_deck(tmp_path / "deck.pptx", [None], media)
    files = {"image_path": image_file(tmp_path, file_name, data)}
    out = tmp_path / "out.pptx"
    result, _ = add_and_check("add_slide_image_json", deck, out, files)
    assert (result["image_part"], result["relationship_id"]) == (image_part, "rId2")
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        assert (image_part in before.namelist()) is reused
        target = "../media/" + image_part.rpartition("/")[2]
        assert relationships(after, SLIDE1_RELS)["rId2"] == (IMAGE_TYPE, target, None)
        assert content_types(after)[0]["jpg" if kind == "jpeg" else "png"] == f"image/{kind}"
    assert_adds_no_problem(deck, [out])


def test_the_same_image_twice_on_a_slide_is_stored_and_linked_once(tmp_path):
    deck = picture_deck(tmp_path / "deck.pptx", [None])
    files = {"image_path": image_file(tmp_path, "red.png", RED)}
    first, second = tmp_path / "first.pptx", tmp_path / "second.pptx"
    once, _ = add_and_check("add_slide_image_json", deck, first, files)
    twice, _ = add_and_check("add_slide_image_json", first, second, files, x_emu=0)
    assert (twice["image_part"], twice["relationship_id"]) == (once["image_part"], once["relationship_id"])
    with zipfile.ZipFile(first) as before, zipfile.ZipFile(second) as after:
        assert after.namelist() == before.namelist()
        for part in (SLIDE1_RELS, CONTENT_TYPES):
            assert after.read(part) == before.read(part)
    pictures = list(pptx.Presentation(str(second)).slides[0].shapes)[1:]
    assert [p.image.blob for p in pictures] == [RED, RED]


def test_the_same_image_on_another_slide_reuses_the_part_with_a_new_relationship(tmp_path):
    deck = picture_deck(tmp_path / "deck.pptx", ["../media/image1.png", None], {"ppt/media/image1.png": RED})
    files = {"image_path": image_file(tmp_path, "red.png", RED)}
    out = tmp_path / "out.pptx"
    result, _ = add_and_check("add_slide_image_json", deck, out, files, slide_index=1)
    assert (result["image_part"], result["relationship_id"]) == ("ppt/media/image1.png", "rId2")
    with zipfile.ZipFile(out) as archive:
        assert [n for n in archive.namelist() if n.startswith("ppt/media/")] == ["ppt/media/image1.png"]


def test_a_slide_without_relationships_gets_them_before_the_new_image(tmp_path):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    del parts[SLIDE1_RELS]
    deck = write_package(tmp_path / "deck.pptx", parts)
    out = tmp_path / "out.pptx"
    result, _ = add_and_check("add_slide_image_json", deck, out, {"image_path": image_file(tmp_path, "r.png", RED)})
    with zipfile.ZipFile(out) as archive:
        assert archive.namelist()[-2:] == [SLIDE1_RELS, "ppt/media/image1.png"]
        assert relationships(archive, SLIDE1_RELS) == {"rId1": (IMAGE_TYPE, "../media/image1.png", None)}
    assert result["relationship_id"] == "rId1"


def png_defaults(archive):
    return [(e, t) for e, t in content_types(archive)[0].items() if e.lower() == "png"]


@pytest.mark.parametrize("declared, file_name, defaults_after", [
    (None, "a.png", [("png", "image/png")]),
    ("png", "a.PNG", [("png", "image/png")]),
    ("PNG", "a.png", [("PNG", "image/png")]),
    ("PNG", "a.PNG", [("PNG", "image/png")]),
])
def test_an_extension_gets_one_default_whatever_its_case(tmp_path, declared, file_name, defaults_after):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    declaration = f'<Default Extension="{declared}" ContentType="image/png"/>' if declared else ""
    parts[CONTENT_TYPES] = parts[CONTENT_TYPES].replace('<Default Extension="png" ContentType="image/png"/>',
                                                        declaration)
    deck = write_package(tmp_path / "deck.pptx", parts)
    out = tmp_path / "out.pptx"
    add_and_check("add_slide_image_json", deck, out, {"image_path": image_file(tmp_path, file_name, RED)})
    with zipfile.ZipFile(out) as archive:
        assert png_defaults(archive) == defaults_after
        assert "/ppt/media/image1.png" not in content_types(archive)[1]


def test_a_default_of_another_type_does_not_type_the_new_part(tmp_path):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    parts[CONTENT_TYPES] = parts[CONTENT_TYPES].replace('ContentType="image/png"', 'ContentType="image/x-png"')
    deck = write_package(tmp_path / "deck.pptx", parts)
    out = tmp_path / "out.pptx"
    add_and_check("add_slide_image_json", deck, out, {"image_path": image_file(tmp_path, "a.png", RED)})
    with zipfile.ZipFile(out) as archive:
        assert png_defaults(archive) == [("png", "image/x-png")]
        assert content_types(archive)[1]["/ppt/media/image1.png"] == "image/png"


# ---------------------------------------------------------------- replacing


def replace(deck, out, image, slide_index=None, relationship_id="rId2"):
    if slide_index is None:
        return json.loads(zn.replace_slide_image_json(str(deck), str(out), relationship_id, image))
    return json.loads(zn.replace_slide_image_at_index_json(str(deck), str(out), slide_index, relationship_id, image))


def slide_images(path):
    """The image bytes of each slide's picture (None for a slide without)."""
    slides = pptx.Presentation(str(path)).slides
    return [next((s.image.blob for s in slide.shapes if hasattr(s, "image")), None) for slide in slides]


def assert_replacement_record(result, out, relationship_id, replaced, external=()):
    with zipfile.ZipFile(out) as archive:
        part_count, has_vba = len(archive.infolist()), any(n.endswith("vbaProject.bin") for n in archive.namelist())
    assert result == {"path": str(out), "relationship_id": relationship_id, "replacements": len(replaced),
                      "replaced_parts": replaced, "part_count": part_count, "has_vba": has_vba,
                      "external_targets": list(external)}
    assert list(result) == ["path", "relationship_id", "replacements", "replaced_parts", "part_count", "has_vba",
                            "external_targets"]


SHARED_DECK = ["../media/image1.png", "../media/image1.png", "../media/image2.png", None]


@pytest.fixture
def shared(tmp_path):
    """Slides 1 and 2 show image1.png, slide 3 image2.png, slide 4 nothing."""
    return picture_deck(tmp_path / "deck.pptx", SHARED_DECK,
                        {"ppt/media/image1.png": RED, "ppt/media/image2.png": BLUE})


def test_replacing_on_every_slide_writes_each_part_once(tmp_path, shared):
    new = image_bytes("png", (0, 255, 0))
    out = tmp_path / "out.pptx"
    result = replace(shared, out, image_file(tmp_path, "green.png", new))
    assert_replacement_record(result, out, "rId2", ["ppt/media/image1.png", "ppt/media/image2.png"])
    assert_entries_kept(shared, out, {"ppt/media/image1.png", "ppt/media/image2.png"}, [], raw=False)
    assert slide_images(out) == [new, new, new, None]
    assert_adds_no_problem(shared, [out])


def test_replacing_on_a_slide_whose_image_no_other_part_uses_writes_it_in_place(tmp_path, shared):
    new = image_bytes("png", (0, 255, 0))
    out = tmp_path / "out.pptx"
    result = replace(shared, out, image_file(tmp_path, "green.png", new), slide_index=2)
    assert_replacement_record(result, out, "rId2", ["ppt/media/image2.png"])
    assert_entries_kept(shared, out, {"ppt/media/image2.png"}, [], raw=False)
    assert slide_images(out) == [RED, RED, new, None]


@pytest.mark.parametrize("other_user", ["another slide", "the layout"])
def test_replacing_on_one_slide_an_image_other_parts_use_writes_a_new_part(tmp_path, other_user):
    targets = SHARED_DECK if other_user == "another slide" else ["../media/image1.png", None]
    parts_media = {"ppt/media/image1.png": RED, "ppt/media/image2.png": BLUE}
    deck = picture_deck(tmp_path / "deck.pptx", targets, parts_media)
    if other_user == "the layout":
        with zipfile.ZipFile(deck) as archive:
            parts = {name: archive.read(name) for name in archive.namelist()}
        parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = relationships_xml(
            [("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"), ("rId2", "image", "../media/image1.png")])
        deck = write_package(deck, parts)
    new = image_bytes("png", (0, 255, 0))
    out = tmp_path / "out.pptx"
    result = replace(deck, out, image_file(tmp_path, "green.png", new), slide_index=0)
    assert result["replacements"] == 1
    [written] = result["replaced_parts"]
    assert_replacement_record(result, out, "rId2", [written])
    assert_entries_kept(deck, out, {SLIDE1_RELS, CONTENT_TYPES}, [written], raw=False)
    with zipfile.ZipFile(out) as archive:
        assert archive.read(written) == new and archive.read("ppt/media/image1.png") == RED
        assert relationships(archive, SLIDE1_RELS)["rId2"] == (IMAGE_TYPE, "../media/" + written.rpartition("/")[2],
                                                                None)
    assert slide_images(out)[:2] == [new, RED if other_user == "another slide" else None]
    assert_adds_no_problem(deck, [out])


@pytest.mark.parametrize("slide_index, relationship_id", [(None, "rId9"), (0, "rId9"), (4, "rId2"), (99, "rId2")])
def test_a_replacement_that_matches_nothing_writes_the_package_unchanged(tmp_path, shared, slide_index,
                                                                         relationship_id):
    out = tmp_path / "out.pptx"
    result = replace(shared, out, image_file(tmp_path, "green.png", BLUE), slide_index, relationship_id)
    assert_replacement_record(result, out, relationship_id, [])
    assert_entries_kept(shared, out, set(), [], raw=False)


def test_only_image_relationships_are_followed(tmp_path):
    deck = picture_deck(tmp_path / "deck.pptx", [None], {"ppt/media/image1.png": RED},
                        {1: [("rId2", "hyperlink", "../media/image1.png")]})
    out = tmp_path / "out.pptx"
    assert_replacement_record(replace(deck, out, image_file(tmp_path, "b.png", BLUE)), out, "rId2", [])


def test_an_external_image_is_listed_and_left_alone(tmp_path):
    url = "https://example.com/a.png"
    deck = picture_deck(tmp_path / "deck.pptx", [None, "../media/image1.png"], {"ppt/media/image1.png": RED},
                        {1: [("rId2", "image", url, "External")]})
    out = tmp_path / "out.pptx"
    result = replace(deck, out, image_file(tmp_path, "b.png", BLUE))
    assert_replacement_record(result, out, "rId2", ["ppt/media/image1.png"], [url])
    assert slide_images(out)[1] == BLUE


# A deck written by Office keeps an image link whose target is "NULL", a part
# that is not there: nothing to overwrite, nothing to protect. A name that
# matches a package part only ignoring case is not there either.
@pytest.mark.parametrize("target", ["NULL", "../../[content_types].XML"])
@pytest.mark.parametrize("slide_index", [None, 0])
def test_an_image_link_to_a_missing_part_is_passed_over(tmp_path, target, slide_index):
    deck = picture_deck(tmp_path / "deck.pptx", [target, "../media/image1.png"], {"ppt/media/image1.png": RED})
    out = tmp_path / "out.pptx"
    result = replace(deck, out, image_file(tmp_path, "b.png", BLUE), slide_index)
    replaced = ["ppt/media/image1.png"] if slide_index is None else []
    assert_replacement_record(result, out, "rId2", replaced)
    assert_entries_kept(deck, out, set(replaced), [], raw=False)
    with zipfile.ZipFile(out) as archive:
        assert archive.read("ppt/media/image1.png") == (BLUE if replaced else RED)


@pytest.mark.parametrize("target, part", [
    ("../../[Content_Types].xml", "[Content_Types].xml"),
    ("_rels/slide1.xml.rels", SLIDE1_RELS),
    ("../slideLayouts/slideLayout1.xml", "ppt/slideLayouts/slideLayout1.xml"),
    ("../../ppt/presentation.xml", "ppt/presentation.xml"),
    ("../media/../presentation.xml", "ppt/presentation.xml"),
])
@pytest.mark.parametrize("slide_index", [None, 0])
def test_an_image_relationship_into_a_package_part_is_refused(tmp_path, target, part, slide_index):
    deck = picture_deck(tmp_path / "deck.pptx", [target])
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        replace(deck, out, image_file(tmp_path, "b.png", BLUE), slide_index)
    assert str(raised.value) == (
        f"invalid input: relationship rId2 of ppt/slides/slide1.xml does not point at an image part: {part}")
    assert not out.exists()


# replacement bytes, the content type the part gets
FORMATS = [(kind, f"image/{kind}") for kind in ("jpeg", "gif", "bmp", "tiff")] + [
    ("emf", "image/x-emf"), ("wmf", "image/x-wmf"), ("svg", "image/svg+xml")]


@pytest.mark.parametrize("kind, content_type", FORMATS)
def test_a_replacement_of_another_format_keeps_the_name_and_declares_its_type(tmp_path, kind, content_type):
    deck = picture_deck(tmp_path / "deck.pptx", ["../media/image1.png"], {"ppt/media/image1.png": RED})
    data = image_bytes(kind)
    out = tmp_path / "out.pptx"
    result = replace(deck, out, image_file(tmp_path, f"new.{kind}", data), 0)
    assert_replacement_record(result, out, "rId2", ["ppt/media/image1.png"])
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        assert after.namelist() == before.namelist()
        assert content_types(after)[1] == {**content_types(before)[1], "/ppt/media/image1.png": content_type}
        assert content_types(after)[0] == content_types(before)[0]
    slide = pptx.Presentation(str(out)).slides[0]
    image_part = slide.part.related_part("rId2")
    assert (image_part.blob, image_part.content_type) == (data, content_type)
    assert_adds_no_problem(deck, [out])


@pytest.mark.parametrize("data", [BLUE, b"not an image at all"], ids=["same format", "unknown format"])
def test_a_replacement_of_the_same_or_an_unknown_format_keeps_the_content_types(tmp_path, data):
    deck = picture_deck(tmp_path / "deck.pptx", ["../media/image1.png"], {"ppt/media/image1.png": RED})
    out = tmp_path / "out.pptx"
    replace(deck, out, image_file(tmp_path, "new.jpg", data), 0)
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        assert after.read(CONTENT_TYPES) == before.read(CONTENT_TYPES)
        assert after.read("ppt/media/image1.png") == data
