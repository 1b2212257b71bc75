"""Movies: the three relationships and two parts a movie brings, its name,
and the time node that lets it play: a new timing where the slide schema
puts it (after a transition, before the slide's extension list), or a node
in the root time node's own list beside existing animations, which keep
their ids."""

import os
import zipfile

import pytest
from lxml import etree

from conftest import assert_adds_no_problem
from fixtures import EXT_LIST, TRANSITION, animation_timing, deck_parts, image_bytes, slide_xml, text_box, write_package
from media_checks import CONTENT_TYPES, MEDIA_RELATIONSHIP, NS, add_and_check, content_types, find, relationships
from media_entry_points import media_files

NAME = "add_slide_movie_json"
SLIDE1 = "ppt/slides/slide1.xml"
SLIDE1_RELS = "ppt/slides/_rels/slide1.xml.rels"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


@pytest.fixture
def files(tmp_path):
    return media_files(tmp_path / "files")


def add_movie(tmp_path, files, slide, parts=None, **overrides):
    """Adds the sample movie to a one-slide deck; the output and the record."""
    deck_content = deck_parts([slide])
    deck_content.update(parts or {})
    deck = write_package(tmp_path / "deck.pptx", deck_content)
    out = tmp_path / "out.pptx"
    result, shape = add_and_check(NAME, deck, out, files, **overrides)
    assert_adds_no_problem(deck, [out])
    return out, result, shape


def slide_root(out):
    with zipfile.ZipFile(out) as archive:
        return etree.fromstring(archive.read(SLIDE1))


def test_relationships_parts_and_content_types(tmp_path, files):
    out, result, _ = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello")), mime_type="video/x-test")
    assert {key: result[key] for key in ("media_relationship_id", "video_relationship_id", "poster_relationship_id",
                                         "media_part", "poster_part")} == {
        "media_relationship_id": "rId2", "video_relationship_id": "rId3", "poster_relationship_id": "rId4",
        "media_part": "ppt/media/media1.mp4", "poster_part": "ppt/media/image1.jpg"}
    with zipfile.ZipFile(out) as archive:
        assert relationships(archive, SLIDE1_RELS) == {
            "rId1": (REL + "slideLayout", "../slideLayouts/slideLayout1.xml", None),
            "rId2": (MEDIA_RELATIONSHIP, "../media/media1.mp4", None),
            "rId3": (REL + "video", "../media/media1.mp4", None),
            "rId4": (REL + "image", "../media/image1.jpg", None),
        }
        defaults = content_types(archive)[0]
        assert (defaults["mp4"], defaults["jpg"]) == ("video/x-test", "image/jpeg")


def test_numbers_continue_after_the_media_the_package_holds(tmp_path, files):
    media = {"ppt/media/media1.mp4": b"old movie", "ppt/media/image1.png": image_bytes("png")}
    _, result, _ = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello")), media,
                             poster_frame_path=None)
    assert (result["media_part"], result["poster_part"]) == ("ppt/media/media2.mp4", "ppt/media/image2.png")


def test_the_built_in_poster_declares_png_when_the_package_does_not(tmp_path, files):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    parts[CONTENT_TYPES] = parts[CONTENT_TYPES].replace('<Default Extension="png" ContentType="image/png"/>', "")
    deck = write_package(tmp_path / "deck.pptx", parts)
    out = tmp_path / "out.pptx"
    result, _ = add_and_check(NAME, deck, out, files, poster_frame_path=None)
    with zipfile.ZipFile(out) as archive:
        assert content_types(archive)[0]["png"] == "image/png"
    assert result["poster_part"] == "ppt/media/image1.png"


def test_a_default_of_another_type_does_not_type_the_new_movie(tmp_path, files):
    """The package's Default stays for the parts it types; the new movie
    gets the caller's type in an Override (checked by `add_and_check`)."""
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    parts[CONTENT_TYPES] = parts[CONTENT_TYPES].replace(
        "<Override ", '<Default Extension="mp4" ContentType="application/octet-stream"/><Override ', 1)
    out, _, _ = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello")),
                          {CONTENT_TYPES: parts[CONTENT_TYPES]})
    with zipfile.ZipFile(out) as archive:
        defaults, overrides = content_types(archive)
    assert (defaults["mp4"], overrides["/ppt/media/media1.mp4"]) == ("application/octet-stream", "video/mp4")


@pytest.mark.parametrize("file_name, part", [
    ("Clip.MP4", "ppt/media/media1.mp4"),
    ("a & b <c>.mov", "ppt/media/media1.mov"),
    ("été.webm", "ppt/media/media1.webm"),
])
def test_the_shape_is_named_after_the_movie_file(tmp_path, files, file_name, part):
    movie = tmp_path / "videos" / file_name
    movie.parent.mkdir()
    movie.write_bytes(b"\0\0\0\x18ftypmp42")
    _, result, shape = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello")), movie_path=str(movie))
    assert (shape.name, result["media_part"]) == (file_name, part)


def timing_nodes(root):
    """(id, nodeType) of every time node, in document order."""
    return [(int(n.get("id")), n.get("nodeType")) for n in find(root, "//p:cTn")]


@pytest.mark.parametrize("tail", ["", TRANSITION, EXT_LIST, TRANSITION + EXT_LIST])
def test_a_new_timing_goes_where_the_schema_puts_it(tmp_path, files, tail):
    out, result, _ = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello"), tail))
    root = slide_root(out)
    assert [etree.QName(child).localname for child in root] == (
        ["cSld", "clrMapOvr"] + (["transition"] if TRANSITION in tail else []) + ["timing"]
        + (["extLst"] if EXT_LIST in tail else []))
    assert timing_nodes(root) == [(1, "tmRoot"), (2, None)]
    node = find(root, "p:timing/p:tnLst/p:par/p:cTn/p:childTnLst/p:video/p:cMediaNode")[0]
    assert node.get("vol") == "80000"
    assert (node[0].get("id"), node[0].get("fill"), node[0].get("display")) == ("2", "hold", "0")
    assert find(node, "p:cTn/p:stCondLst/p:cond/@delay") == ["indefinite"]
    assert find(node, "p:tgtEl/p:spTgt/@spid") == [str(result["shape_id"])]


def test_existing_animations_keep_their_ids_and_the_video_joins_the_root(tmp_path, files):
    slide = slide_xml(text_box(2, "T", "Hello"), TRANSITION + animation_timing(2) + EXT_LIST)
    out, result, _ = add_movie(tmp_path, files, slide)
    root = slide_root(out)
    before = etree.fromstring(slide.encode())
    assert timing_nodes(root) == timing_nodes(before) + [(8, None)]
    root_list = find(root, "p:timing/p:tnLst/p:par/p:cTn[@nodeType='tmRoot']/p:childTnLst")[0]
    assert [etree.QName(child).localname for child in root_list] == ["seq", "video"]
    assert find(root_list, "p:video/p:cMediaNode/p:tgtEl/p:spTgt/@spid") == [str(result["shape_id"])]
    # the animation still targets its shape, and its build entry stays
    assert find(root, "//p:animEffect//p:spTgt/@spid") == ["2"]
    assert find(root, "p:timing/p:bldLst/p:bldP/@spid") == ["2"]


def test_a_time_node_id_past_other_numbers_is_counted(tmp_path, files):
    """Ids are compared as numbers, not text; ids that are not numbers are
    not counted."""
    timing = animation_timing(2).replace('<p:cTn id="7"', '<p:cTn id="12"').replace('<p:cTn id="6"', '<p:cTn id="9"')
    out, _, _ = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello"), timing))
    assert timing_nodes(slide_root(out))[-1] == (13, None)


ROOT_NODE = '<p:tnLst><p:par><p:cTn id="{}" dur="indefinite" restart="never" nodeType="tmRoot"{}</p:par></p:tnLst>'
EMPTY_ROOT = ROOT_NODE.format(1, "/>")
ROOT_WITH_CONDITION = ROOT_NODE.format(4, '><p:stCondLst><p:cond delay="0"/></p:stCondLst></p:cTn>')


@pytest.mark.parametrize("timing, nodes, parts", [
    ("<p:timing/>", [(1, "tmRoot"), (2, None)], ["tnLst"]),
    ('<p:timing><p:bldLst><p:bldP spid="2" grpId="0"/></p:bldLst></p:timing>', [(1, "tmRoot"), (2, None)],
     ["tnLst", "bldLst"]),
    (f"<p:timing>{EXT_LIST}</p:timing>", [(1, "tmRoot"), (2, None)], ["tnLst", "extLst"]),
    (f"<p:timing>{EMPTY_ROOT}</p:timing>", [(1, "tmRoot"), (2, None)], ["tnLst"]),
    (f"<p:timing>{ROOT_WITH_CONDITION}</p:timing>", [(4, "tmRoot"), (5, None)], ["tnLst"]),
])
def test_a_timing_without_the_root_time_node_list_gets_one(tmp_path, files, timing, nodes, parts):
    """Where the timing has no list to put the video node in, the list is
    made, so the movie plays; what the timing held stays."""
    out, _, _ = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello"), timing))
    root = slide_root(out)
    assert timing_nodes(root) == nodes
    assert [etree.QName(child).localname for child in find(root, "p:timing")[0]] == parts


def test_a_file_name_that_is_not_utf8_names_the_movie_by_its_id(tmp_path, files):
    movie = tmp_path / os.fsdecode(b"clip\xff.mp4")
    movie.write_bytes(b"movie")
    _, result, shape = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello")), movie_path=str(movie))
    assert (shape.name, result["media_part"]) == ("Movie 3", "ppt/media/media1.mp4")


def test_the_picture_carries_the_play_action_and_both_references(tmp_path, files):
    out, result, _ = add_movie(tmp_path, files, slide_xml(text_box(2, "T", "Hello")))
    pic = find(slide_root(out), "//p:pic")[0]
    link = find(pic, "p:nvPicPr/p:cNvPr/a:hlinkClick")[0]
    assert (link.get(f"{{{NS['r']}}}id"), link.get("action")) == ("", "ppaction://media")
    ext = find(pic, "p:nvPicPr/p:nvPr/p:extLst/p:ext")[0]
    assert ext.get("uri") == "{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}"
    assert find(pic, "p:nvPicPr/p:cNvPicPr/a:picLocks/@noChangeAspect") == ["1"]
