"""The worked example of "How each index counts": builds one slide with the
module's own functions, then finds out which shape, paragraph or run each
index names by making the call and looking at what changed.

Run it with the module importable: python docs/examples/index_counting.py
"""

import json
import pathlib
import re
import struct
import tempfile
import zipfile
import zlib

import zandrel_native as zn

SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "sample.pptx"
SLIDE = 2  # the sample's third slide, which holds one text box, "Title"
SLIDE_PART = "ppt/slides/slide3.xml"
RUN = re.compile(r"<a:r>(?:<a:rPr(?P<props>[^>]*?)/?>)?.*?<a:t>(?P<text>[^<]*)</a:t>")


def one_pixel_png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + chunk(b"IEND", b""))


class Workbench:
    """Each edit reads the current deck and writes the next file, so every
    step can be tried on the same input."""

    def __init__(self, folder):
        self.folder = folder
        self.deck = str(SAMPLE)
        self.outputs = 0

    def output(self):
        self.outputs += 1
        return str(self.folder / f"step{self.outputs}.pptx")

    def build(self, function, *arguments):
        """Applies one edit for good and prints the id it reports."""
        output = self.output()
        record = json.loads(getattr(zn, function)(self.deck, output, *arguments))
        self.deck = output
        print(f"  {function:42} shape_id {record['shape_id']}")

    def trial(self, function, *arguments):
        """Tries one edit on the current deck: its output, or None after an
        error (printed)."""
        output = self.output()
        try:
            getattr(zn, function)(self.deck, output, *arguments)
        except RuntimeError as error:
            print(f"    -> RuntimeError: {error}")
            return None
        return output

    def batch(self, *edits):
        return self.trial("apply_edit_batch_json", json.dumps([{"slide_index": SLIDE, **edit} for edit in edits]))


def shapes(deck):
    return json.loads(zn.summarize_slide_at_index_json(deck, SLIDE))["shapes"]


def flattened(shape_list):
    """(id, name, text, kind) of every shape, groups' children after their group."""
    for shape in shape_list:
        yield shape["id"], shape["name"], shape["text"], shape["kind"]
        yield from flattened(shape["children"])


def runs(deck):
    """(properties, text) of every `a:r` of the slide, in document order."""
    with zipfile.ZipFile(deck) as package:
        slide = package.read(SLIDE_PART).decode()
    return [(match["props"] or "", match["text"]) for match in RUN.finditer(slide)]


def print_summary_shapes(shape_list, depth=1, label="shapes"):
    for index, shape in enumerate(shape_list):
        text = f"  {shape['text']!r}" if shape["kind"] == "shape" else ""
        print(f"{'  ' * depth}{label}[{index}]  {shape['kind']:13} id {shape['id']}  {shape['name']}{text}")
        print_summary_shapes(shape["children"], depth + 1, "children")


def changed_shape(before, after):
    """The name of the shape (not group: a group's text is its children's)
    whose text changed, or "nothing"."""
    old = {shape_id: text for shape_id, _, text, _ in flattened(before)}
    names = [name for shape_id, name, text, kind in flattened(after) if kind != "group" and old.get(shape_id) != text]
    return names[0] if names else "nothing"


def main():
    with tempfile.TemporaryDirectory() as folder:
        bench = Workbench(pathlib.Path(folder))
        picture = bench.folder / "dot.png"
        picture.write_bytes(one_pixel_png())

        print(f"Slide {SLIDE} of examples/sample.pptx, built shape by shape:")
        bench.build("add_slide_group_shape_json", SLIDE)
        bench.build("add_slide_group_text_box_with_text_json", SLIDE, 0, 914400, 914400, 2743200, 914400, "North\nSouth")
        bench.build("add_slide_group_text_box_with_text_json", SLIDE, 0, 4572000, 914400, 2743200, 457200, "East")
        bench.build("add_slide_table_with_cell_texts_json", SLIDE, 2, 2, 457200, 3200400, 4572000, 914400,
                    '[[0, 1, "Q3"], [1, 0, "North"], [1, 1, "4.2"]]')
        bench.build("add_slide_image_json", SLIDE, str(picture), 6400800, 457200, 914400, 914400)
        bench.deck = bench.batch({"type": "append_text_run", "shape_index": 0, "paragraph_index": 0,
                                  "text": " Ask away"})
        base = shapes(bench.deck)

        print("\nThe summary's shape list: top-level shapes of every kind, a group's in its children")
        print_summary_shapes(base)

        print("\nshape_index of the text edits: every p:sp of the slide, those in groups included")
        for index in range(4):
            output = bench.trial("set_slide_shape_text_at_index_json", SLIDE, index, "changed")
            print(f"  shape_index {index} -> {changed_shape(base, shapes(output))}")

        print("\nshape_index of delete_shape and set_shape_geometry: top-level shapes of every kind")
        for index in range(5):
            print(f"  shape_index {index}")
            output = bench.batch({"type": "delete_shape", "shape_index": index})
            if output:
                kept = {name for _, name, _, _ in flattened(shapes(output))}
                print(f"    -> deletes {', '.join(name for _, name, _, _ in flattened(base) if name not in kept)}")

        print("\nparagraph_index: the paragraphs of the chosen shape (shape_index 1, 'TextBox 3')")
        for index in range(3):
            output = bench.trial("set_slide_shape_paragraph_text_at_index_json", SLIDE, 1, index, "changed")
            after = dict((name, text) for _, name, text, _ in flattened(shapes(output)))
            print(f"  paragraph_index {index} -> TextBox 3 reads {after['TextBox 3']!r}")

        print("\ngroup_index and child_index of the batch's group child edits")
        for group, child in ((0, 0), (0, 1), (0, 2)):
            output = bench.batch({"type": "set_group_shape_child_text", "group_index": group, "child_index": child,
                                  "replacement": "changed"})
            print(f"  group_index {group}, child_index {child} -> {changed_shape(base, shapes(output))}")

        print("\ntable_index, row_index, col_index: tables of the slide, then rows and cells of one")
        output = bench.trial("replace_table_cell_text_json", SLIDE, 0, 1, 0, "South")
        tables = json.loads(zn.summarize_slide_at_index_json(output, SLIDE))["tables"]
        print(f"  table 0, row 1, col 0 -> rows {tables[0]['rows']}")

        base_runs = runs(bench.deck)
        print("\nrun_index of the run formatting edits: every a:r of the slide, empty ones included")
        for index in (0, 1, 4, 5, 6):
            output = bench.batch({"type": "set_text_run_bold", "run_index": index, "bold": True})
            bold = [text for props, text in runs(output) if 'b="1"' in props]
            print(f"  run_index {index} -> the run {bold[0]!r} is bold")

        print("\nrun_index of replace_slide_text_run_at_index_json: text pieces, so empty runs do not count")
        for index in (0, 1, 4, 5, 6):
            output = bench.trial("replace_slide_text_run_at_index_json", SLIDE, index, "changed")
            replaced = [old for (_, old), (_, new) in zip(base_runs, runs(output)) if old != new]
            print(f"  run_index {index} -> replaces {replaced[0]!r}")

        print("\ngroup_index of the add functions counts top-level groups; the batch's counts every group")
        bench.build("add_slide_nested_group_shape_json", SLIDE, 0)
        bench.build("add_slide_group_shape_json", SLIDE)
        bench.build("add_slide_group_text_box_with_text_json", SLIDE, 1, 0, 4572000, 914400, 457200, "West")
        base = shapes(bench.deck)
        print_summary_shapes(base)
        for group in (1, 2):
            output = bench.batch({"type": "set_group_shape_child_text", "group_index": group, "child_index": 0,
                                  "replacement": "changed"})
            print(f"  batch group_index {group}, child_index 0 -> {changed_shape(base, shapes(output))}")


if __name__ == "__main__":
    main()
