"""Every picture, movie and OLE object entry point that adds a shape, on a
slide with groups three deep: the shape is the last child of the slide or
of the addressed group (before an extension list that ends it), a new group
takes the first free id and its shape the next, and the package keeps every
other entry and passes the validator as the input did."""

import zipfile

import pptx
import pytest
from lxml import etree

from conftest import assert_adds_no_problem
from fixtures import (GROUP_TREE_MAX_ID, NS_R, deck_parts, group_tree_slide, slide_xml, text_box, write_deck,
                      write_package)
from media_checks import add_and_check
from media_entry_points import ADDS, arguments, call, media_files, placement
from test_shapes import SLIDE_FORMS


@pytest.fixture
def files(tmp_path):
    return media_files(tmp_path / "files")


@pytest.mark.parametrize("name", ADDS)
def test_the_new_shape_ends_the_slide_or_the_addressed_group(tmp_path, files, name):
    outputs = []
    for ext_lists in (False, True):
        deck = write_deck(tmp_path / f"deck{ext_lists}.pptx", [group_tree_slide(ext_lists)])
        outputs.append(tmp_path / f"out{ext_lists}.pptx")
        result, _ = add_and_check(name, deck, outputs[-1], files)
        new_group = placement(name) == "new group"
        assert result["shape_id"] == GROUP_TREE_MAX_ID + 1 + new_group
        assert_adds_no_problem(deck, [outputs[-1]])


@pytest.mark.parametrize("name", [name for name in ADDS if placement(name) == "slide"])
@pytest.mark.parametrize("optional", ["given", "None"])
def test_the_optional_poster_and_icon(tmp_path, files, name, optional):
    """Without a poster or icon file the built-in one-pixel PNG stands in
    (checked by `add_and_check`)."""
    deck = write_deck(tmp_path / "deck.pptx")
    overrides = {"poster_frame_path": None, "icon_path": None} if optional == "None" else {}
    out = tmp_path / "out.pptx"
    add_and_check(name, deck, out, files, **overrides)
    assert_adds_no_problem(deck, [out])


@pytest.mark.parametrize("name", [name for name in ADDS if placement(name) != "slide"])
def test_a_group_address_that_is_not_there_fails_and_writes_nothing(tmp_path, files, name):
    deck = write_deck(tmp_path / "deck.pptx", [group_tree_slide()])
    # the first top-level group's first child is a text box
    wrong = {1: ("group_index", 2, "group shape index 2 was not found"),
             "new group": ("group_index", 2, "group shape index 2 was not found"),
             2: ("nested_group_child_index", 0, "nested group child index 0 is not a group shape"),
             3: ("deeper_group_child_index", 5, "deeper nested group child index 5 was not found")}
    key, value, message = wrong[placement(name)]
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(name, arguments(name, deck, out, files, **{key: value}))
    assert str(raised.value) == f"invalid input: {message}"
    assert not out.exists()


@pytest.mark.parametrize("name", [name for name in ADDS if placement(name) == "slide"])
def test_a_slide_index_that_is_not_there_fails_and_writes_nothing(tmp_path, files, name):
    deck = write_deck(tmp_path / "deck.pptx")
    out = tmp_path / "sub" / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(name, arguments(name, deck, out, files, slide_index=1))
    assert str(raised.value) == "invalid input: slide index 1 was not found"
    assert not out.exists()


def test_ids_follow_the_largest_id_of_the_slide(tmp_path, files):
    """Ids count from the largest id anywhere on the slide, not the number of
    shapes: a slide whose largest id is 6 gets 7, named after 6."""
    deck = write_deck(tmp_path / "deck.pptx", [slide_xml(text_box(6, "Six", "a") + text_box(2, "Two", "b"))])
    names = {"add_slide_image_json": "Picture 6", "add_slide_ole_object_json": "Object 6",
             "add_slide_movie_json": "intro clip.mp4"}
    for name, shape_name in names.items():
        out = tmp_path / f"{name}.pptx"
        result, shape = add_and_check(name, deck, out, files)
        assert (result["shape_id"], shape.name) == (7, shape_name)
        assert [s.shape_id for s in pptx.Presentation(str(out)).slides[0].shapes] == [6, 2, 7]


# slides that name DrawingML otherwise than `a`, or leave the relationships
# namespace undeclared at the root (new markup declares it where it uses it)
MEDIA_SLIDE_FORMS = {**SLIDE_FORMS, "relationships not declared": lambda xml: xml.replace(f' xmlns:r="{NS_R}"', "")}


@pytest.mark.parametrize("form", MEDIA_SLIDE_FORMS)
def test_new_markup_in_the_slides_own_prefixes(tmp_path, files, form):
    slide = MEDIA_SLIDE_FORMS[form](group_tree_slide(ext_lists=True))
    deck = write_package(tmp_path / "deck.pptx", deck_parts([slide]))
    outputs = []
    for name in ADDS:
        outputs.append(tmp_path / f"{name}.pptx")
        add_and_check(name, deck, outputs[-1], files)
        with zipfile.ZipFile(outputs[-1]) as archive:
            etree.fromstring(archive.read("ppt/slides/slide1.xml"))  # raises on a prefix no declaration binds
    assert_adds_no_problem(deck, outputs)
