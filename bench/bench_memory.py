"""Peak memory of the calls that touch every entry, on a deck of about 2 GB
of pictures: inspect, add a slide, delete a slide, replace a text. What a
call holds must be bounded by the largest part it must hold, not by the
package, so each stays under 100 MB above the interpreter's own peak
(measured in a fresh interpreter per call). Times against `cp` are shown
beside them. The same calls on a deck of eight 60 MiB Deflate parts show
that the threads of an inventory do not each hold such a part."""

import json
import pathlib
import subprocess
import sys
import tempfile
import zipfile

from make_decks import ensure_deflated_deck, ensure_large_deck
from timing import interleaved_best, peak_rss_bytes, report

LIMIT = 100 * 1024 * 1024


def calls(deck, out):
    """Label -> Python source of one call writing to `out`."""
    return {
        "inspect_package_json": f"zn.inspect_package_json({str(deck)!r})",
        "add_blank_slide_json": f"zn.add_blank_slide_json({str(deck)!r}, {str(out)!r})",
        "delete_slide_json": f"zn.delete_slide_json({str(deck)!r}, {str(out)!r}, 'ppt/slides/slide500.xml')",
        "replace_slide_text_json": f"zn.replace_slide_text_json({str(deck)!r}, {str(out)!r}, 'Slide', 'Page')",
    }


def check_outputs(deck, folder):
    """Every edit's output lists the entries it should, before any figure counts."""
    import zandrel_native as zn

    with zipfile.ZipFile(deck) as archive:
        entries = len(archive.infolist())
    manifest = json.loads(zn.inspect_package_json(str(deck)))
    assert len(manifest["parts"]) == entries
    expected = {"add_blank_slide_json": entries + 2, "delete_slide_json": entries - 3,
                "replace_slide_text_json": entries}
    for label, count in expected.items():
        out = folder / f"{label}.pptx"
        result = json.loads(eval(calls(deck, out)[label], {"zn": zn}))
        assert result["part_count"] == count, (label, result["part_count"], count)
        with zipfile.ZipFile(out) as archive:
            assert len(archive.infolist()) == count, label
        out.unlink()


def run(decks=None):
    import zandrel_native as zn

    deck = ensure_large_deck()
    with tempfile.TemporaryDirectory(dir=deck.parent) as folder:
        folder = pathlib.Path(folder)
        check_outputs(deck, folder)
        peaks = {label: peak_rss_bytes(code) for label, code in calls(deck, folder / "out.pptx").items()}
        times = interleaved_best(3, {
            "cp": lambda out: subprocess.run(["cp", str(deck), str(out)], check=True),
            "add_blank_slide_json": lambda out: zn.add_blank_slide_json(str(deck), str(out)),
            "delete_slide_json": lambda out: zn.delete_slide_json(str(deck), str(out), "ppt/slides/slide500.xml"),
            "replace_slide_text_json": lambda out: zn.replace_slide_text_json(str(deck), str(out), "Slide", "Page"),
        }, folder)
    deflated = ensure_deflated_deck()
    with tempfile.TemporaryDirectory(dir=deck.parent) as folder:
        deflated_peaks = {label: peak_rss_bytes(code)
                          for label, code in calls(deflated, pathlib.Path(folder) / "out.pptx").items()
                          if label != "delete_slide_json"}  # its one slide cannot go
    rows = [("deck", f"{deck.stat().st_size / 1e9:.2f} GB")]
    for label, peak in peaks.items():
        verdict = "ok" if peak < LIMIT else "OVER"
        rows.append((f"{label} peak above baseline (< 100 MB)", f"{peak / 1e6:.1f} MB {verdict}"))
    rows.append(("deck of 8 Deflate parts of 60 MiB", f"{deflated.stat().st_size / 1e6:.1f} MB"))
    for label, peak in deflated_peaks.items():
        verdict = "ok" if peak < LIMIT else "OVER"
        rows.append((f"{label} peak above baseline (< 100 MB)", f"{peak / 1e6:.1f} MB {verdict}"))
    for label in ("add_blank_slide_json", "delete_slide_json", "replace_slide_text_json"):
        rows.append((f"{label} / cp", f"{times[label]:.2f} s / {times['cp']:.2f} s = {times[label] / times['cp']:.2f}x"))
    report("memory on a 2 GB deck of pictures", rows)


if __name__ == "__main__":
    sys.exit(run())
