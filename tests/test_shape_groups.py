"""Groups: how a group is addressed at each depth, what a new shape does to
the group it goes into, and grouping a group's existing children, with the
new group's box checked against python-pptx's reading of the children."""

import json

import pptx
import pytest
from lxml import etree

import zandrel_native as zn
from fixtures import GROUPABLE_GROUP_INDEX, group_shape, group_tree_slide, slide_xml, text_box, write_deck
from shape_checks import add_and_check, box, check_grouped
from shape_entry_points import arguments, call


@pytest.fixture
def deck(tmp_path):
    return write_deck(tmp_path / "deck.pptx", [group_tree_slide()])


# entry point, address or values, message after "invalid input: "
WRONG_ADDRESSES = [
    ("add_slide_group_text_box_with_text_json", {"group_index": 2}, "group shape index 2 was not found"),
    ("add_slide_nested_group_shape_json", {"group_index": 2}, "group shape index 2 was not found"),
    ("add_slide_nested_group_connector_in_new_group_json", {"group_index": 9}, "group shape index 9 was not found"),
    ("add_slide_nested_group_auto_shape_with_text_json", {"group_index": 2}, "group shape index 2 was not found"),
    ("add_slide_nested_group_text_box_with_text_json", {"nested_group_child_index": 0},
     "nested group child index 0 is not a group shape"),
    ("add_slide_group_shape_to_nested_group_json", {"nested_group_child_index": 3},
     "nested group child index 3 was not found"),
    ("add_slide_deeper_nested_group_freeform_shape_with_text_json", {"deeper_group_child_index": 0},
     "deeper nested group child index 0 is not a group shape"),
    ("add_slide_deeper_nested_group_connector_json", {"deeper_group_child_index": 2},
     "deeper nested group child index 2 was not found"),
    ("add_slide_group_shape_to_deeper_nested_group_json", {"nested_group_child_index": 2},
     "nested group child index 2 is not a group shape"),
    ("group_slide_existing_group_children_json", {"group_index": 5}, "group shape index 5 was not found"),
    # an empty selection is refused before the group is looked up
    ("group_slide_existing_group_children_json", {"group_index": 5, "child_indices": []},
     "at least one group child is required"),
    ("group_slide_existing_deeper_nested_group_children_json", {"child_indices": []},
     "at least one group child is required"),
    ("group_slide_existing_group_children_json", {"group_index": 1, "child_indices": [0, 7]},
     "group child index 7 was not found"),
    ("group_slide_existing_group_children_json", {"group_index": 1, "child_indices": [0, 3]},
     "selected group child is missing transform"),
    ("group_slide_existing_group_children_json", {"group_index": 1, "child_indices": [2, 0, 2]},
     "group child index 2 is repeated"),
    ("group_slide_existing_nested_group_children_json", {"child_indices": [1, 1]},
     "group child index 1 is repeated"),
    ("group_slide_existing_deeper_nested_group_children_json", {"deeper_group_child_index": 0},
     "deeper nested group child index 0 is not a group shape"),
]


@pytest.mark.parametrize("name, overrides, message", WRONG_ADDRESSES)
def test_wrong_addresses_fail_and_write_nothing(deck, tmp_path, name, overrides, message):
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        call(name, arguments(name, deck, out, **overrides))
    assert str(raised.value) == f"invalid input: {message}"
    assert not out.exists()


@pytest.mark.parametrize("name", ["add_slide_group_text_box_with_text_json", "add_slide_nested_group_shape_json",
                                  "add_slide_connected_group_connector_with_auto_shapes_json",
                                  "add_slide_nested_group_freeform_shape_in_new_group_with_text_json"])
def test_group_index_counts_only_top_level_groups(deck, tmp_path, name):
    """Group index 1 is the second top-level group, past a text box and
    past the groups nested in the first one."""
    add_and_check(name, deck, tmp_path / "out.pptx", group_index=1)
    group = pptx.Presentation(str(tmp_path / "out.pptx")).slides[0].shapes[3]
    assert group.shape_id == 10 and len(group.shapes) == 5 + (3 if "with_auto_shapes" in name else 1)


def test_a_shape_added_to_a_group_keeps_the_groups_transform(tmp_path):
    empty = write_deck(tmp_path / "empty.pptx", [slide_xml(text_box(2, "T", "Hello"))])
    with_group = tmp_path / "group.pptx"
    assert json.loads(zn.add_slide_group_shape_json(str(empty), str(with_group), 0))["shape_id"] == 3
    out = tmp_path / "out.pptx"
    _, shape = add_and_check("add_slide_group_text_box_with_text_json", with_group, out, group_index=0)
    group = pptx.Presentation(str(out)).slides[0].shapes[1]
    assert box(group) == (0, 0, 0, 0)
    assert [s.shape_id for s in group.shapes] == [shape.shape_id] == [4]


def test_a_shape_in_a_new_group_takes_the_id_after_the_groups(tmp_path):
    slide = slide_xml(group_shape(8, text_box(2, "T", "Hello")))
    deck = write_deck(tmp_path / "deck.pptx", [slide])
    out = tmp_path / "out.pptx"
    result, shape = add_and_check("add_slide_nested_group_text_box_in_new_group_with_text_json", deck, out,
                                  group_index=0)
    assert (result["shape_id"], shape.name) == (10, "TextBox 9")
    new_group = pptx.Presentation(str(out)).slides[0].shapes[0].shapes[-1]
    assert (new_group.shape_id, new_group.name) == (9, "Group 8")


@pytest.mark.parametrize("child_indices, expected_box", [
    ([2, 0], (100, 50, 300, 200)),  # the children keep their order as given
    ([1], (0, 0, 10, 10)),
    ([4, 1], (0, 0, 1200, 1400)),  # a table's transform is its p:xfrm
    ([0, 1, 2, 4], (0, 0, 1200, 1400)),
])
def test_grouping_children_of_a_top_level_group(deck, tmp_path, child_indices, expected_box):
    out = tmp_path / "out.pptx"
    values = arguments("group_slide_existing_group_children_json", deck, out, group_index=GROUPABLE_GROUP_INDEX,
                       child_indices=child_indices)
    result = call("group_slide_existing_group_children_json", values)
    group = check_grouped(deck, out, "group_slide_existing_group_children_json", values, result, 18)
    assert box(group) == expected_box
    # the children's markup moves unchanged
    before = pptx.Presentation(str(deck)).slides[0].shapes[3].shapes
    assert [canonical(s) for s in group.shapes] == [canonical(before[i]) for i in child_indices]


def canonical(shape):
    return etree.tostring(shape._element, method="c14n")


@pytest.mark.parametrize("offsets", [
    ((9223372036854775807, 1), (0, 1)),  # right edge past 2^63 - 1
    ((-9223372036854775808, 1), (9223372036854775806, 1)),  # width past 2^63 - 1
])
def test_grouping_boxes_that_overflow_is_refused(tmp_path, offsets):
    def child(shape_id, x, cx):
        return text_box(shape_id, f"S{shape_id}", "s").replace('<a:off x="0"', f'<a:off x="{x}"').replace(
            'cx="914400"', f'cx="{cx}"')
    slide = slide_xml(group_shape(2, child(3, *offsets[0]) + child(4, *offsets[1])))
    deck = write_deck(tmp_path / "deck.pptx", [slide])
    out = tmp_path / "out.pptx"
    with pytest.raises(RuntimeError) as raised:
        zn.group_slide_existing_group_children_json(str(deck), str(out), 0, 0, [0, 1])
    assert str(raised.value).startswith("invalid input: ")
    assert not out.exists()
