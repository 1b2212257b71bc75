"""summarize_presentation_json against python-pptx extracting the same facts
(slides, shape names, ids, kinds and transforms, texts, table cells, notes
text), over the whole corpus and over synthetic decks of 500 and 1,000
slides, whose time ratio shows whether the cost grows linearly with the
slides."""

import html
import json
import pathlib
import sys

from timing import best_of, copy_seconds, interleaved_best_times, report

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent
sys.path.insert(0, str(REPO / "tests"))

import zandrel_native as zn  # noqa: E402
from fixtures import deck_parts, slide_xml, text_box, write_package  # noqa: E402

CORPUS = REPO.parent / "shared" / "corpus"
DATA = HERE / "data"
GRID_COLUMN = '<a:gridCol w="25"/>'


def python_pptx_facts(path):
    import pptx
    from pptx.enum.shapes import MSO_SHAPE_TYPE

    def shapes_facts(shapes):
        facts = []
        for shape in shapes:
            fact = {
                "name": shape.name,
                "id": shape.shape_id,
                "kind": shape.shape_type,
                "transform": (shape.left, shape.top, shape.width, shape.height),
                "text": None,
                "tables": [],
                "children": [],
            }
            if shape.shape_type == MSO_SHAPE_TYPE.GROUP:
                fact["children"] = shapes_facts(shape.shapes)
            if shape.has_text_frame:
                fact["text"] = shape.text_frame.text
            if getattr(shape, "has_table", False) and shape.has_table:
                fact["tables"] = [[[cell.text for cell in row.cells] for row in shape.table.rows]]
            facts.append(fact)
        return facts

    slides = []
    for slide in pptx.Presentation(path).slides:
        notes = slide.notes_slide.notes_text_frame.text if slide.has_notes_slide and slide.notes_slide.notes_text_frame else ""
        slides.append({"shapes": shapes_facts(slide.shapes), "notes": notes})
    return slides


def compare(path, ours, reference):
    """Slide count, top-level names, ids, transforms and texts, and every
    table reached through groups."""
    def reference_tables(shapes):
        found = []
        for shape in shapes:
            found += shape["tables"] + reference_tables(shape["children"])
        return found

    assert len(ours["slides"]) == len(reference), path
    for our_slide, slide in zip(ours["slides"], reference):
        names = [None if s["name"] is None else html.unescape(s["name"]) for s in our_slide["shapes"]]
        assert names == [s["name"] for s in slide["shapes"]], path
        for our_shape, shape in zip(our_slide["shapes"], slide["shapes"]):
            assert our_shape["id"] == str(shape["id"]), (path, shape["name"])
            # python-pptx takes a placeholder's missing transform from its layout
            if our_shape["transform"] is not None:
                transform = our_shape["transform"]
                assert (transform["x"], transform["y"], transform["cx"], transform["cy"]) == shape["transform"], (
                    path, shape["name"])
            if our_shape["kind"] == "shape" and shape["text"] is not None:
                assert our_shape["text"] == shape["text"], (path, shape["name"])
        ours_tables = [t["rows"] for s in flatten(our_slide["shapes"]) if s["kind"] == "graphic_frame" for t in s["tables"]]
        assert ours_tables == reference_tables(slide["shapes"]), path


def flatten(shapes):
    for shape in shapes:
        yield shape
        yield from flatten(shape["children"])


def corpus_decks_read_by(read):
    """The corpus decks, derived ones included, that `read` takes without
    raising."""
    decks = sorted(p for p in CORPUS.iterdir() if p.suffix in (".pptx", ".pptm", ".potx"))
    decks += sorted((CORPUS / "derived").glob("*.pptx"))
    usable = []
    for deck in decks:
        try:
            read(str(deck))
        except Exception:
            continue
        usable.append(str(deck))
    return usable


def corpus_decks():
    # decks python-pptx refuses are left out of both timings
    return corpus_decks_read_by(python_pptx_facts)


def synthetic_slide(index):
    boxes = "".join(text_box(2 + s, f"Text {s}", f"Slide {index} line {s} &amp; more", y=s * 12700) for s in range(12))
    cells = "".join(
        "<a:tr h=\"1\">" + "".join(
            f"<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>r{r}c{c}</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>"
            for c in range(4)) + "</a:tr>"
        for r in range(4)
    )
    table = (
        '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="30" name="Table 1"/><p:cNvGraphicFramePr/><p:nvPr/>'
        '</p:nvGraphicFramePr><p:xfrm><a:off x="0" y="0"/><a:ext cx="100" cy="100"/></p:xfrm><a:graphic>'
        '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblPr/>'
        f"<a:tblGrid>{GRID_COLUMN * 4}</a:tblGrid>{cells}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>"
    )
    group = (
        '<p:grpSp><p:nvGrpSpPr><p:cNvPr id="40" name="Group 1"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
        '<p:grpSpPr><a:xfrm><a:off x="10" y="10"/><a:ext cx="200" cy="200"/><a:chOff x="0" y="0"/>'
        '<a:chExt cx="100" cy="100"/></a:xfrm></p:grpSpPr>'
        + text_box(41, "Inner 1", "inside one", 0, 0, 50, 50) + text_box(42, "Inner 2", "inside two", 50, 50, 50, 50)
        + "</p:grpSp>"
    )
    return slide_xml(boxes + table + group)


def synthetic_deck(slides):
    DATA.mkdir(exist_ok=True)
    path = DATA / f"summaries-{slides}.pptx"
    if not path.exists():
        write_package(path, deck_parts([synthetic_slide(i) for i in range(slides)]))
    return str(path)


def summarize_all(paths):
    return [zn.summarize_presentation_json(path) for path in paths]


def run(decks=None):
    if not CORPUS.is_dir():
        print(f"\n== summaries: corpus not found at {CORPUS}")
        return
    paths = corpus_decks()
    # results are checked before any timing is believed
    for path, text in zip(paths, summarize_all(paths)):
        compare(path, json.loads(text), python_pptx_facts(path))
    # interleaved, so that both contenders meet the same machine (on a shared
    # machine the speed of a core drifts from minute to minute), and in CPU
    # time, which load from other processes hardly moves; slides are
    # summarised on worker threads where a deck is large enough, and the CPU
    # time counts every thread
    corpus = interleaved_best_times(7, {
        "zandrel": lambda: summarize_all(paths),
        "python-pptx": lambda: [python_pptx_facts(path) for path in paths],
    })
    (ours_seconds, ours_cpu), (pptx_seconds, pptx_cpu) = corpus["zandrel"], corpus["python-pptx"]
    slides = sum(json.loads(zn.summarize_presentation_json(p))["slide_count"] for p in paths)

    synthetic = {count: synthetic_deck(count) for count in (500, 1000)}
    for path in synthetic.values():
        compare(path, json.loads(zn.summarize_presentation_json(path)), python_pptx_facts(path))
    sizes = interleaved_best_times(7, {count: lambda path=path: zn.summarize_presentation_json(path)
                                       for count, path in synthetic.items()})
    wall = {count: sizes[count][0] for count in synthetic}
    cpu = {count: sizes[count][1] for count in synthetic}
    copies = {count: copy_seconds(path) for count, path in synthetic.items()}
    pptx_1000, _ = best_of(1, lambda: python_pptx_facts(synthetic[1000]))

    report("summarize_presentation_json", [
        ("corpus decks python-pptx opens", f"{len(paths)} decks, {slides} slides"),
        ("zandrel, whole corpus", f"{ours_seconds:.3f} s wall, {ours_cpu:.3f} s CPU"),
        ("python-pptx, same facts", f"{pptx_seconds:.3f} s wall, {pptx_cpu:.3f} s CPU"),
        ("speed-up over python-pptx, wall (>= 20)", f"{pptx_seconds / ours_seconds:.1f}x"),
        ("speed-up over python-pptx, CPU (>= 40)", f"{pptx_cpu / ours_cpu:.1f}x"),
        ("500 slides", f"{wall[500]:.3f} s wall, {cpu[500]:.3f} s CPU ({wall[500] / copies[500]:.0f}x cp)"),
        ("1,000 slides", f"{wall[1000]:.3f} s wall, {cpu[1000]:.3f} s CPU ({wall[1000] / copies[1000]:.0f}x cp)"),
        ("1,000 / 500 slides, wall (<= 2.2)", f"{wall[1000] / wall[500]:.2f}"),
        ("1,000 / 500 slides, CPU (<= 2.2)", f"{cpu[1000] / cpu[500]:.2f}"),
        ("python-pptx, 1,000 slides", f"{pptx_1000:.3f} s ({pptx_1000 / wall[1000]:.1f}x ours)"),
    ])


if __name__ == "__main__":
    run()
