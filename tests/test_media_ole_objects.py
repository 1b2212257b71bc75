"""OLE objects: the embedding part is always a numbered ".bin" whatever the
object file is called, typed by an Override; the icon is the caller's image
or the built-in PNG; the frame's attributes carry the caller's values,
escaped."""

import zipfile

import pytest

from conftest import assert_adds_no_problem
from fixtures import deck_parts, slide_xml, text_box, write_package
from media_checks import CONTENT_TYPES, OLE_CONTENT_TYPE, add_and_check, content_types, relationships
from media_entry_points import media_files

NAME = "add_slide_ole_object_json"
SLIDE1_RELS = "ppt/slides/_rels/slide1.xml.rels"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


@pytest.fixture
def files(tmp_path):
    return media_files(tmp_path / "files")


@pytest.fixture
def deck(tmp_path):
    parts = deck_parts([slide_xml(text_box(3, "T", "Hello"))])
    parts[CONTENT_TYPES] = parts[CONTENT_TYPES].replace('<Default Extension="png" ContentType="image/png"/>', "")
    return write_package(tmp_path / "deck.pptx", parts)


def test_an_embedded_workbook_becomes_a_numbered_bin_part(tmp_path, files, deck):
    out = tmp_path / "out.pptx"
    result, shape = add_and_check(NAME, deck, out, files, prog_id="Package")
    assert (result["ole_part"], result["icon_part"]) == ("ppt/embeddings/oleObject1.bin", "ppt/media/image1.gif")
    assert (result["ole_relationship_id"], result["icon_relationship_id"]) == ("rId2", "rId3")
    assert (result["shape_id"], shape.name) == (4, "Object 3")
    with zipfile.ZipFile(out) as archive:
        assert relationships(archive, SLIDE1_RELS) == {
            "rId1": (REL + "slideLayout", "../slideLayouts/slideLayout1.xml", None),
            "rId2": (REL + "oleObject", "../embeddings/oleObject1.bin", None),
            "rId3": (REL + "image", "../media/image1.gif", None),
        }
        defaults, overrides = content_types(archive)
        assert overrides["/ppt/embeddings/oleObject1.bin"] == OLE_CONTENT_TYPE
        assert defaults["gif"] == "image/gif" and "bin" not in defaults
    assert_adds_no_problem(deck, [out])


def test_without_an_icon_the_built_in_png_is_stored_and_declared(tmp_path, files, deck):
    out = tmp_path / "out.pptx"
    result, _ = add_and_check(NAME, deck, out, files, icon_path=None, icon_cx_emu=1, icon_cy_emu=2)
    assert result["icon_part"] == "ppt/media/image1.png"
    with zipfile.ZipFile(out) as archive:
        assert content_types(archive)[0]["png"] == "image/png"


@pytest.mark.parametrize("file_name", ["data", "data.", "archive.tar.gz"])
def test_the_object_file_name_plays_no_role(tmp_path, files, deck, file_name):
    (tmp_path / file_name).write_bytes(b"\xd0\xcf\x11\xe0 compound file")
    result, _ = add_and_check(NAME, deck, tmp_path / "out.pptx", files, object_path=str(tmp_path / file_name))
    assert result["ole_part"] == "ppt/embeddings/oleObject1.bin"


def test_embedding_numbers_continue_after_those_the_package_holds(tmp_path, files):
    parts = deck_parts([slide_xml(text_box(3, "T", "Hello"))])
    parts["ppt/embeddings/oleObject1.bin"] = b"older object"
    parts["ppt/embeddings/OLEOBJECT2.BIN"] = b"older object"
    deck = write_package(tmp_path / "deck.pptx", parts)
    result, _ = add_and_check(NAME, deck, tmp_path / "out.pptx", files)
    assert result["ole_part"] == "ppt/embeddings/oleObject3.bin"


def test_two_objects_one_after_the_other(tmp_path, files, deck):
    first, second = tmp_path / "first.pptx", tmp_path / "second.pptx"
    add_and_check(NAME, deck, first, files, icon_path=None)
    result, _ = add_and_check(NAME, first, second, files, icon_path=None)
    assert (result["ole_part"], result["icon_part"]) == ("ppt/embeddings/oleObject2.bin", "ppt/media/image2.png")
    assert (result["ole_relationship_id"], result["icon_relationship_id"], result["shape_id"]) == ("rId4", "rId5", 5)
    assert_adds_no_problem(deck, [second])


@pytest.mark.parametrize("prog_id", ['Word.Document."12"', "A&B <C>", "Äpfel.Tabelle"])
def test_the_programmatic_id_is_written_escaped(tmp_path, files, deck, prog_id):
    out = tmp_path / "out.pptx"
    add_and_check(NAME, deck, out, files, prog_id=prog_id)  # python-pptx reads it back as given
    assert_adds_no_problem(deck, [out])
