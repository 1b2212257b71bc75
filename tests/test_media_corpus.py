"""Pictures, movies and OLE objects on real decks: a picture on the first
slide of every deck, and on a sample of varied decks (a movie already in
place, animations, groups three deep, upper-case media extensions, data
descriptors, ZIP64, macros) every entry point, into the deck's own groups
where it has them, and the replacement of a picture the deck shows. Each
output is compared entry by entry with its input, read back by python-pptx
(where python-pptx reads the deck at all) and must add no problem the deck
did not have."""

import json
import zipfile

import pptx
import pytest
from pptx.enum.shapes import MSO_SHAPE_TYPE

import zandrel_native as zn
from conftest import CORPUS, assert_adds_no_problem, corpus_decks
from fixtures import image_bytes
from media_checks import add_and_check, assert_entries_kept, relationships_part
from media_entry_points import ADDS, media_files, placement
from test_shape_corpus import group_address, python_pptx_reads

SAMPLE = [
    "poi__EmbeddedVideo.pptx",
    "ooxml-parser__animation_no_transition.pptx",
    "tika__testPPT_groups.pptx",
    "poi__60810.pptx",
    "ooxml-parser__transition_without_sound_name.pptx",
    "automizer__GS_Tables_Merged.pptx",
    "openxmlsdk__typical.pptx",  # an image link to the missing part "NULL"
    "derived/derived__zip64__tika__testPPT_groups.pptx",
    "python-pptx__act-props.pptm",
]


def sample_decks():
    if not CORPUS.is_dir():
        return corpus_decks()  # skips, naming the missing corpus
    return [pytest.param(CORPUS / name, id=name) for name in SAMPLE]


@pytest.fixture
def files(tmp_path):
    return media_files(tmp_path / "files")


@pytest.mark.parametrize("deck", corpus_decks())
def test_a_picture_on_the_first_slide_of_every_deck(deck, tmp_path, files):
    reads = python_pptx_reads(deck)
    out = tmp_path / "out.pptx"
    try:
        add_and_check("add_slide_image_json", deck, out, files, python_pptx=reads)
    except RuntimeError as error:
        assert str(error) == "invalid input: slide index 0 was not found"
        assert reads and not pptx.Presentation(str(deck)).slides
        return
    assert_adds_no_problem(deck, [out])


def first_picture(deck):
    """(slide index, relationship id, image bytes) of the first picture of
    the deck's slides that shows an image of its own package."""
    for slide_index, slide in enumerate(pptx.Presentation(str(deck)).slides):
        for shape in slide.shapes:
            if shape.shape_type == MSO_SHAPE_TYPE.PICTURE:
                relationship_id = shape._element.blip_rId
                if relationship_id and not slide.part.rels[relationship_id].is_external:
                    return slide_index, relationship_id
    return None


def check_replaced(deck, out, result, slide_index, relationship_id, new):
    assert result["replacements"] == len(result["replaced_parts"]) >= 1
    slide = pptx.Presentation(str(out)).slides[slide_index]
    assert slide.part.related_part(relationship_id).blob == new
    with zipfile.ZipFile(deck) as before:
        old_names = before.namelist()
    added = [part for part in result["replaced_parts"] if part not in old_names]
    replaced = {part for part in result["replaced_parts"] if part in old_names}
    rels = relationships_part(str(slide.part.partname).lstrip("/"))
    assert_entries_kept(deck, out, replaced | {rels, "[Content_Types].xml"}, added, raw=False)


@pytest.mark.parametrize("deck", sample_decks())
def test_every_entry_point_on_a_sample_of_decks(deck, tmp_path, files):
    reads = python_pptx_reads(deck)
    found = group_address(deck) if reads else None
    outputs = []
    for name in ADDS:
        where = placement(name)
        address = {}
        if where != "slide":
            if found is None or (where != "new group" and where > len(found[1])):
                continue
            address = {"slide_index": found[0], **found[1]}
        outputs.append(tmp_path / f"{name}.pptx")
        add_and_check(name, deck, outputs[-1], files, python_pptx=reads, **address)
    movie = tmp_path / "movie without poster.pptx"
    add_and_check("add_slide_movie_json", deck, movie, files, python_pptx=reads, poster_frame_path=None)
    outputs.append(movie)
    picture = first_picture(deck) if reads else None
    if picture is not None:
        new = image_bytes("jpeg", (12, 34, 56))
        (tmp_path / "new.jpg").write_bytes(new)
        slide_index, relationship_id = picture
        for index in (slide_index, None):
            outputs.append(tmp_path / f"replaced {index}.pptx")
            if index is None:
                result = zn.replace_slide_image_json(str(deck), str(outputs[-1]), relationship_id,
                                                     str(tmp_path / "new.jpg"))
            else:
                result = zn.replace_slide_image_at_index_json(str(deck), str(outputs[-1]), index, relationship_id,
                                                              str(tmp_path / "new.jpg"))
            check_replaced(deck, outputs[-1], json.loads(result), slide_index, relationship_id, new)
    assert_adds_no_problem(deck, outputs)
