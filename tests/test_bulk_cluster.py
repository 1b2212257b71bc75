"""The same job on a Dask cluster of two worker processes: each deck's summary
equals what zandrel.bulk.map and a direct call give, and a failing deck fails
its own task with the exception the direct call raises. The slide table
example gives the same table on the cluster as with bulk.map."""

import pathlib
import re

import pytest

distributed = pytest.importorskip("distributed", reason="distributed is not installed (requirements-dev.txt lists it)")

import zandrel  # noqa: E402
from zandrel import bulk  # noqa: E402
from conftest import CORPUS  # noqa: E402
from fixtures import slide_xml, text_box, write_deck  # noqa: E402

# A spread of real decks, and malformed ones the reader refuses.
CORPUS_DECKS = ["docling__powerpoint_sample.pptx", "openxmlsdk__typical.pptx", "poi__stress021.pptx",
                "shapecrawler__001.pptx", "poi__empty.pptx", "derived/derived__zip64__tika__testPPT_groups.pptx"]
MALFORMED_DECKS = ["poi__Divino_Revelado.pptx", "tika__testPPT_protected_passtika.pptx"]


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None)
    with cluster, distributed.Client(cluster) as client:
        yield client


@pytest.fixture(scope="module")
def fixture_decks(tmp_path_factory):
    folder = tmp_path_factory.mktemp("decks")
    slides = [slide_xml(text_box(2, "Title", "Quarterly report")), slide_xml(text_box(2, "Title", "Questions?"))]
    not_a_zip = folder / "text.pptx"
    not_a_zip.write_text("not a package", encoding="utf-8")
    return [str(write_deck(folder / "deck.pptx", slides)), str(folder / "missing.pptx"), str(not_a_zip)]


def corpus_decks():
    if not CORPUS.is_dir():
        pytest.skip(f"corpus not found at {CORPUS}")
    return [str(CORPUS / name) for name in CORPUS_DECKS] + [str(CORPUS / "malformed" / name) for name in MALFORMED_DECKS]


def direct_call(path):
    """The summary, or the exception the direct call raises."""
    try:
        return zandrel.summarize_presentation(path)
    except Exception as error:
        return error


@pytest.fixture(params=["fixture decks", "corpus decks"])
def decks(request, fixture_decks):
    return fixture_decks if request.param == "fixture decks" else corpus_decks()


def test_cluster_gives_what_bulk_map_and_direct_calls_give(client, decks):
    futures = client.map(zandrel.summarize_presentation, decks, pure=False)
    distributed.wait(futures)
    outcomes = bulk.map(zandrel.summarize_presentation, decks, jobs=2)
    expected = [direct_call(path) for path in decks]
    # both kinds of deck are in every set, so each comparison below is made
    assert {isinstance(e, Exception) for e in expected} == {True, False}
    for path, future, outcome, direct in zip(decks, futures, outcomes, expected):
        assert outcome.path == path
        if isinstance(direct, Exception):
            error = future.exception()
            assert (type(error), str(error)) == (type(direct), str(direct)), path
            assert outcome.error == f"{type(direct).__name__}: {direct}", path
        else:
            assert future.status == "finished", path
            assert future.result() == outcome.value == direct, path
            assert direct["path"] == path and direct["slide_count"] == len(direct["slides"])


def test_fixture_deck_summary_from_a_worker(client, fixture_decks):
    summary = client.submit(zandrel.summarize_presentation, fixture_decks[0], pure=False).result()
    assert [slide["texts"] for slide in summary["slides"]] == [["Quarterly report"], ["Questions?"]]


@pytest.mark.parametrize("deck, message", [
    ("missing.pptx", "io error: No such file or directory"),
    ("text.pptx", "zip error: end of central directory record not found"),
])
def test_gather_raises_the_failing_decks_error(client, fixture_decks, deck, message):
    paths = [fixture_decks[0], str(pathlib.Path(fixture_decks[0]).with_name(deck))]
    futures = client.map(zandrel.summarize_presentation, paths, pure=False)
    with pytest.raises(RuntimeError, match=f"^{re.escape(message)}$"):
        client.gather(futures)
    with pytest.raises(RuntimeError, match=f"^{re.escape(message)}$"):
        zandrel.summarize_presentation(paths[1])


def test_slides_table_on_the_cluster_equals_the_local_table(client, tmp_path):
    # imported here: without pandas only this test is skipped
    from test_slides_table import run_slides_table, table_decks

    folder = table_decks(tmp_path / "decks")
    local_table, cluster_table = tmp_path / "local.csv", tmp_path / "cluster.csv"
    local = run_slides_table(folder, local_table, "--jobs", "2")
    on_cluster = run_slides_table(folder, cluster_table, "--scheduler", client.scheduler.address)
    assert on_cluster.stdout.replace(str(cluster_table), str(local_table)) == local.stdout
    assert on_cluster.stderr == local.stderr
    assert cluster_table.read_bytes() == local_table.read_bytes()
