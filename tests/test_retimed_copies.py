"""Edits that give every entry a fresh 1980 timestamp (slide deletion, text
and image replacement) copy the entries they do not read as stored: same
compressed bytes, same CRC, nothing inflated. A damaged entry they only copy
goes out as damaged as it came in; a damaged part they read fails the call
and leaves no output."""

import json
import zipfile

import pytest

import zandrel_native as zn
from conftest import raw_entry
from fixtures import deck_parts, picture, png_bytes, relationships_xml, slide_xml, text_box, write_package

MEDIA = "ppt/media/image2.png"


def pictured_deck(path):
    """Two slides, each with a text and a picture of its own; the media, the
    slides, their relationships and the presentation part stored, so their
    bytes can be damaged in place."""
    slides = [slide_xml(text_box(2, "Title", f"Hello {i}") + picture(3, "rId2")) for i in (1, 2)]
    parts = deck_parts(slides)
    for i in (1, 2):
        parts[f"ppt/slides/_rels/slide{i}.xml.rels"] = relationships_xml(
            [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "image", f"../media/image{i}.png")])
        parts[f"ppt/media/image{i}.png"] = png_bytes((40 * i, 0, 0)) + f"media {i} tail".encode()
    stored = [name for name in parts if name.startswith(("ppt/media/", "ppt/slides/", "ppt/presentation"))]
    return write_package(path, parts, stored=stored)


def damage(path, marker):
    """Flips one byte of a stored entry so it no longer matches its CRC."""
    data = bytearray(path.read_bytes())
    at = data.find(marker)
    assert at >= 0 and data.find(marker, at + 1) < 0, marker
    data[at] ^= 0x20
    path.write_bytes(bytes(data))


def image_file(tmp_path):
    path = tmp_path / "new.png"
    path.write_bytes(png_bytes((0, 0, 200)))
    return str(path)


EDITS = {
    "delete_slide_json": lambda deck, out, tmp: zn.delete_slide_json(deck, out, "ppt/slides/slide1.xml"),
    "replace_slide_text_json": lambda deck, out, tmp: zn.replace_slide_text_json(deck, out, "Hello", "Bye"),
    "replace_slide_image_at_index_json":
        lambda deck, out, tmp: zn.replace_slide_image_at_index_json(deck, out, 0, "rId2", image_file(tmp)),
}


@pytest.mark.parametrize("edit", EDITS.values(), ids=EDITS.keys())
def test_a_damaged_entry_that_is_only_copied_goes_out_as_stored(tmp_path, edit):
    deck = pictured_deck(tmp_path / "deck.pptx")
    damage(deck, b"media 2 tail")
    out = tmp_path / "out.pptx"
    json.loads(edit(str(deck), str(out), tmp_path))
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        old, new = before.getinfo(MEDIA), after.getinfo(MEDIA)
        assert (new.CRC, new.compress_type, new.date_time) == (old.CRC, old.compress_type, (1980, 1, 1, 0, 0, 0))
        assert raw_entry(out, new)[1] == raw_entry(deck, old)[1]
        # the damage is carried, neither hidden nor repaired
        assert after.testzip() == MEDIA


@pytest.mark.parametrize("edit", EDITS.values(), ids=EDITS.keys())
def test_every_entry_copied_keeps_its_compressed_bytes_and_crc(tmp_path, edit):
    deck = pictured_deck(tmp_path / "deck.pptx")
    out = tmp_path / "out.pptx"
    edit(str(deck), str(out), tmp_path)
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(out) as after:
        old_infos = {info.filename: info for info in before.infolist()}
        assert after.testzip() is None
        unchanged = [info for info in after.infolist()
                     if info.filename in old_infos and after.read(info) == before.read(info.filename)]
        assert MEDIA in [info.filename for info in unchanged]
        for info in unchanged:
            old = old_infos[info.filename]
            assert (info.CRC, info.compress_type) == (old.CRC, old.compress_type), info.filename
            assert raw_entry(out, info)[1] == raw_entry(deck, old)[1], info.filename


# Each edit and a part it parses, with text found only in that part.
READ_PARTS = [
    ("delete_slide_json", "ppt/presentation.xml", b"<p:sldIdLst>"),
    # a kept slide's relationships decide what goes, so they are read strictly
    ("delete_slide_json", "ppt/slides/_rels/slide2.xml.rels", b"../media/image2.png"),
    ("replace_slide_text_json", "ppt/slides/slide2.xml", b"Hello 2"),
    ("replace_slide_image_at_index_json", "ppt/slides/_rels/slide1.xml.rels", b"../media/image1.png"),
]


@pytest.mark.parametrize("name, part, marker", READ_PARTS)
def test_a_damaged_part_the_edit_reads_fails_it_cleanly(tmp_path, name, part, marker):
    deck = pictured_deck(tmp_path / "deck.pptx")
    damage(deck, marker)
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        EDITS[name](str(deck), str(out), tmp_path)
    assert str(raised.value) == f"io error: crc mismatch in entry {part}"
    assert not out.exists()
