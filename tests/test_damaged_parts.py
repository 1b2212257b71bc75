"""Edits refuse a package whose parts they decide from are damaged: an entry
that cannot be opened, or a relationship part that does not parse, fails the
edit with the library's error and leaves no output, where a reader that only
reports would go on with what it can read."""

import json
import zipfile

import pytest

import zandrel_native as zn
from fixtures import break_local_header, cut_short, deck_parts, slide_xml, text_box, write_package

SLIDE_RELS = "ppt/slides/_rels/slide1.xml.rels"
PRESENTATION_RELS = "ppt/_rels/presentation.xml.rels"
LAYOUT = "ppt/slideLayouts/slideLayout1.xml"

EDITS = {
    "add_blank_slide": lambda d, o: zn.add_blank_slide_json(d, o),
    "add_blank_slide_with_layout": lambda d, o: zn.add_blank_slide_with_layout_json(d, o, 0),
    "duplicate_slide": lambda d, o: zn.duplicate_slide_json(d, o, "ppt/slides/slide1.xml"),
    "delete_slide": lambda d, o: zn.delete_slide_json(d, o, "ppt/slides/slide2.xml"),
    "replace_slide_text": lambda d, o: zn.replace_slide_text_json(d, o, "Hello", "Bye"),
    "replace_slide_text_at_index": lambda d, o: zn.replace_slide_text_at_index_json(d, o, 0, "Hello", "Bye"),
    "replace_slide_text_run_at_index": lambda d, o: zn.replace_slide_text_run_at_index_json(d, o, 0, 0, "Bye"),
    "set_slide_shape_text_at_index": lambda d, o: zn.set_slide_shape_text_at_index_json(d, o, 0, 0, "Bye"),
    "set_slide_shape_paragraph_text_at_index":
        lambda d, o: zn.set_slide_shape_paragraph_text_at_index_json(d, o, 0, 0, 0, "Bye"),
}


def two_slide_parts():
    return deck_parts([slide_xml(text_box(2, "T", "Hello")), slide_xml(text_box(2, "T", "Hello"))])


def assert_refused(edit, deck, out, message):
    with pytest.raises(RuntimeError) as raised:
        EDITS[edit](str(deck), str(out))
    assert str(raised.value) == message
    assert not out.exists()


@pytest.mark.parametrize("edit", EDITS)
def test_every_edit_takes_the_sound_deck(tmp_path, edit):
    deck = write_package(tmp_path / "deck.pptx", two_slide_parts())
    out = tmp_path / "out.pptx"
    assert json.loads(EDITS[edit](str(deck), str(out)))["path"] == str(out)
    assert out.exists()


@pytest.mark.parametrize("damage", ["unsupported method", "broken local header"])
@pytest.mark.parametrize("entry", [SLIDE_RELS, PRESENTATION_RELS, LAYOUT])
@pytest.mark.parametrize("edit", EDITS)
def test_an_entry_that_cannot_be_opened_fails_every_edit(tmp_path, edit, entry, damage):
    deck = tmp_path / "deck.pptx"
    if damage == "unsupported method":
        write_package(deck, two_slide_parts(), methods={entry: zipfile.ZIP_BZIP2})
        message = "zip error: unsupported compression method 12"
    else:
        write_package(deck, two_slide_parts())
        break_local_header(deck, entry)
        message = f"zip error: invalid local header of entry {entry}"
    assert_refused(edit, deck, tmp_path / "out.pptx", message)


@pytest.mark.parametrize("part, edits", [
    # the first slide's relationships choose the new slide's layout, and say what a copy takes along
    (SLIDE_RELS, ["add_blank_slide", "duplicate_slide"]),
    # the presentation's relationships give the slide order every index is resolved in
    (PRESENTATION_RELS, [edit for edit in EDITS if edit != "replace_slide_text"]),
])
def test_a_relationship_part_that_does_not_parse_fails_the_edits_it_decides(tmp_path, part, edits):
    parts = two_slide_parts()
    parts[part] = cut_short(parts[part])
    deck = write_package(tmp_path / "deck.pptx", parts)
    for edit in edits:
        assert_refused(edit, deck, tmp_path / "out.pptx", "xml error: unexpected end of input inside start tag at offset "
                       f"{parts[part].rindex('<Relationship ')}")
