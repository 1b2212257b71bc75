"""Adding tables: on the media-heavy deck against `cp` of the file (the add
must move the untouched bytes as fast as a copy), and a 100 x 20 table with
a text in every cell on the XML-heavy deck against python-pptx opening the
deck, adding the same table and saving. Every output is checked before any
time is believed."""

import json
import pathlib
import subprocess
import sys
import tempfile
import zipfile

import pptx
from pptx.util import Emu

import zandrel_native as zn
from timing import interleaved_best, report

BOX = (457200, 457200, 8229600, 5486400)
ROWS, COLS = 100, 20
CELL_TEXTS = [[r, c, f"r{r} c{c}"] for r in range(ROWS) for c in range(COLS)]
CELL_TEXTS_JSON = json.dumps(CELL_TEXTS)


def add_small_table(deck):
    return lambda out: zn.add_slide_table_json(str(deck), str(out), 500, 3, 4, *BOX)


def add_filled_table(deck):
    return lambda out: zn.add_slide_table_with_cell_texts_json(str(deck), str(out), 0, ROWS, COLS, *BOX,
                                                               CELL_TEXTS_JSON)


def python_pptx_add_table(deck, out):
    presentation = pptx.Presentation(str(deck))
    table = presentation.slides[0].shapes.add_table(ROWS, COLS, *(Emu(v) for v in BOX)).table
    for r, c, text in CELL_TEXTS:
        table.cell(r, c).text = text
    presentation.save(str(out))


def check_filled_table(path):
    frames = [s for s in pptx.Presentation(str(path)).slides[0].shapes if s.has_table]
    table = frames[-1].table
    assert (len(table.rows), len(table.columns)) == (ROWS, COLS), path
    for r, c, text in CELL_TEXTS:
        assert table.cell(r, c).text == text, (path, r, c)


def run(decks):
    media, xml = pathlib.Path(decks["media-heavy"]), pathlib.Path(decks["xml-heavy"])
    with tempfile.TemporaryDirectory(dir=media.parent) as folder:
        folder = pathlib.Path(folder)

        # results are checked before any timing is believed
        check = folder / "check.pptx"
        add_small_table(media)(check)
        with zipfile.ZipFile(media) as before, zipfile.ZipFile(check) as after:
            assert after.namelist() == before.namelist()
            assert after.read("ppt/media/image7.png") == before.read("ppt/media/image7.png")
        frame = pptx.Presentation(str(check)).slides[500].shapes[-1]
        assert frame.has_table and len(frame.table.rows) == 3 and len(frame.table.columns) == 4
        check.unlink()
        media_best = interleaved_best(5, {
            "cp": lambda out: subprocess.run(["cp", str(media), str(out)], check=True),
            "add": add_small_table(media),
        }, folder)

        ours, theirs = folder / "ours.pptx", folder / "python-pptx.pptx"
        add_filled_table(xml)(ours)
        python_pptx_add_table(xml, theirs)
        check_filled_table(ours)
        check_filled_table(theirs)
        xml_best = interleaved_best(3, {"zandrel": add_filled_table(xml)}, folder)
        xml_best.update(interleaved_best(1, {"python-pptx": lambda out: python_pptx_add_table(xml, out)}, folder))

    report("table adds (a shared, noisy machine: compare ratios, not seconds)", [
        ("media-heavy deck", f"{media.stat().st_size / 1e6:.0f} MB"),
        ("cp of the file (anchor)", f"{media_best['cp']:.3f} s"),
        ("add_slide_table_json, 3 x 4", f"{media_best['add']:.3f} s"),
        ("add / cp (<= 1.2)", f"{media_best['add'] / media_best['cp']:.2f}x"),
        ("xml-heavy deck", f"{xml.stat().st_size / 1e6:.1f} MB"),
        (f"zandrel add with cell texts, {ROWS} x {COLS}", f"{xml_best['zandrel']:.4f} s"),
        ("python-pptx open, add_table, fill, save", f"{xml_best['python-pptx']:.3f} s"),
        ("speed-up over python-pptx (>= 30)", f"{xml_best['python-pptx'] / xml_best['zandrel']:.0f}x"),
    ])


if __name__ == "__main__":
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    from make_decks import ensure_decks

    run(ensure_decks())
