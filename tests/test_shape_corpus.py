"""Every shape entry point on real decks: the smallest deck of each producer
in the corpus manifest gets all 35 edits one after another on its first
slide (groups first, so the later edits have a group to go into at each
depth), and the decks with groups get shapes added to their own groups.
Each step's output is compared entry by entry with its input and read back
by python-pptx (where python-pptx reads the deck at all); the last output
must add no problem the deck did not have."""

import csv
import zipfile

import pptx
import pytest
from lxml import etree
from pptx.enum.shapes import MSO_SHAPE_TYPE

from conftest import CORPUS, assert_adds_no_problem, corpus_decks
from shape_checks import add_and_check, top_level_group
from shape_entry_points import NAMES, kind, placement

MANIFEST = CORPUS / "MANIFEST.tsv"


def manifest_rows():
    with open(MANIFEST, newline="", encoding="utf-8") as handle:
        return [row for row in csv.DictReader(handle, delimiter="\t") if not row["file"].startswith("malformed/")]


def corpus_sample(select):
    if not MANIFEST.exists():
        return corpus_decks()  # skips, naming the missing corpus
    return [pytest.param(CORPUS / row["file"], id=row["file"]) for row in select(manifest_rows())]


def smallest_of_each_producer(rows):
    """The smallest deck with slides of each producer (a producer whose decks
    have none gets its smallest deck)."""
    chosen = {}
    for row in sorted(rows, key=lambda row: (int(row["slides"]) == 0, int(row["size_bytes"]))):
        chosen.setdefault(row["producer"], row)
    return sorted(chosen.values(), key=lambda row: row["file"])


def with_groups(rows):
    return [row for row in rows if "group" in row["features"].split(",")]


def python_pptx_reads(deck):
    """python-pptx refuses templates, macro-enabled and Strict packages."""
    try:
        pptx.Presentation(str(deck))
    except (ValueError, KeyError):
        return False
    return True


GROUPS_FIRST = ["add_slide_group_shape_json", "add_slide_nested_group_shape_json",
                "add_slide_group_shape_to_nested_group_json", "add_slide_group_shape_to_deeper_nested_group_json"]
# grouping at depth 1 moves the deeper groups, so the deepest goes first
GROUPING_LAST = ["group_slide_existing_deeper_nested_group_children_json",
                 "group_slide_existing_nested_group_children_json", "group_slide_existing_group_children_json"]
CHAIN = GROUPS_FIRST + [n for n in NAMES if n not in GROUPS_FIRST + GROUPING_LAST] + GROUPING_LAST


def top_level_groups(slide_xml):
    tree = etree.fromstring(slide_xml)
    return len(tree.xpath("//*[local-name()='spTree']/*[local-name()='grpSp']"))


@pytest.mark.parametrize("deck", corpus_sample(smallest_of_each_producer))
def test_every_entry_point_one_after_another(deck, tmp_path):
    reads = python_pptx_reads(deck)
    first = tmp_path / "0.pptx"
    try:
        result, _ = add_and_check(CHAIN[0], deck, first, python_pptx=reads)
    except RuntimeError as error:
        assert str(error) == "invalid input: slide index 0 was not found"
        assert reads and not pptx.Presentation(str(deck)).slides
        return
    with zipfile.ZipFile(deck) as archive:
        new_group = top_level_groups(archive.read(result["slide_part"]))
    # the new group, its first child and that one's first child
    address = {"group_index": new_group, "nested_group_child_index": 0, "deeper_group_child_index": 0}
    current = first
    for step, name in enumerate(CHAIN[1:], start=1):
        out = tmp_path / f"{step}.pptx"
        add_and_check(name, current, out, python_pptx=reads, **address)
        if step > 1:
            current.unlink()
        current = out
    if reads:
        group = top_level_group(pptx.Presentation(str(current)).slides[0], new_group)
        assert group.shapes[-1].shape_type == MSO_SHAPE_TYPE.GROUP
    assert_adds_no_problem(deck, [first, current])


def group_address(deck):
    """(slide index, address) of the deepest group path on any slide, up to
    depth 3, as python-pptx reads the deck."""
    best = None
    for slide_index, slide in enumerate(pptx.Presentation(str(deck)).slides):
        groups = [s for s in slide.shapes if s.shape_type == MSO_SHAPE_TYPE.GROUP]
        for group_index, group in enumerate(groups):
            path = {"group_index": group_index}
            for key in ("nested_group_child_index", "deeper_group_child_index"):
                inner = [i for i, s in enumerate(group.shapes) if s.shape_type == MSO_SHAPE_TYPE.GROUP]
                if not inner:
                    break
                path[key] = inner[0]
                group = group.shapes[inner[0]]
            if best is None or len(path) > len(best[1]):
                best = (slide_index, path)
    return best


@pytest.mark.parametrize("deck", corpus_sample(with_groups))
def test_shapes_go_into_the_decks_own_groups(deck, tmp_path):
    if not python_pptx_reads(deck):
        pytest.skip("python-pptx does not read this deck")
    found = group_address(deck)
    if found is None:
        pytest.skip("no top-level group")
    slide_index, address = found
    depth = len(address)
    outputs = []
    for name in NAMES:
        where = placement(name)
        if where == "slide" or (where != "new group" and where > depth):
            continue
        if kind(name) == "grouping":
            continue  # children of real groups may lack a transform; below
        outputs.append(tmp_path / f"{name}.pptx")
        add_and_check(name, deck, outputs[-1], slide_index=slide_index, **address)
    # grouping the first two children of the top-level group, where both have a box
    group = top_level_group(pptx.Presentation(str(deck)).slides[slide_index], address["group_index"])
    if len(group.shapes) >= 2 and all(s.left is not None for s in list(group.shapes)[:2]):
        outputs.append(tmp_path / "grouped.pptx")
        add_and_check("group_slide_existing_group_children_json", deck, outputs[-1], slide_index=slide_index,
                      group_index=address["group_index"], child_indices=[1, 0])
    assert_adds_no_problem(deck, outputs)

