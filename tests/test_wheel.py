"""The self-contained wheel (`make wheel`): installed by pip into a fresh
virtual environment that cannot see the build tree, it runs the demo, and the
native module loads only libraries the wheel carries or every Linux has."""

import glob
import os
import pathlib
import subprocess
import sys
import venv
import zipfile

import pytest

from conftest import REPO

WHEELS = sorted(glob.glob(str(REPO / "dist" / "*.whl")))
# What a manylinux wheel may take from the system rather than carry.
SYSTEM_LIBRARIES = ("linux-vdso", "libc.so", "libm.so", "libstdc++", "libgcc_s", "libpthread", "libdl",
                    "ld-linux", "librt")

pytestmark = pytest.mark.skipif(not WHEELS, reason="no wheel in dist/: `make wheel` builds it")


@pytest.fixture(scope="module")
def wheel():
    assert len(WHEELS) == 1, f"one wheel expected in dist/, found {WHEELS}"
    return pathlib.Path(WHEELS[0])


@pytest.fixture(scope="module")
def fresh_python(wheel, tmp_path_factory):
    """The interpreter of a new virtual environment with only the wheel (and
    what it depends on) installed."""
    folder = tmp_path_factory.mktemp("fresh-venv")
    venv.EnvBuilder(with_pip=True).create(folder)
    python = folder / "bin" / "python"
    install = subprocess.run([python, "-m", "pip", "install", "-q", str(wheel)], capture_output=True, text=True)
    assert install.returncode == 0, install.stdout + install.stderr
    return python


def isolated_run(python, *arguments, cwd):
    # -I: no PYTHONPATH, no user site, no script folder on sys.path.
    environment = {key: value for key, value in os.environ.items() if not key.startswith("PYTHON")}
    return subprocess.run([python, "-I", *arguments], cwd=cwd, env=environment, capture_output=True, text=True)


def test_wheel_is_tagged_manylinux_and_carries_its_libraries(wheel):
    assert "manylinux" in wheel.name, wheel.name
    with zipfile.ZipFile(wheel) as archive:
        names = archive.namelist()
    carried = [name for name in names if name.startswith("zandrel_py.libs/")]
    assert any("libdeflate" in name for name in carried), carried
    assert any("libcrypto" in name for name in carried), carried
    for expected in ("zandrel/__init__.py", "zandrel/py.typed", "zandrel_native.pyi",
                     "zandrel_native-stubs/__init__.pyi"):
        assert expected in names


def test_fresh_environment_runs_the_demo_from_the_wheel(fresh_python, tmp_path):
    for name in ("demo.py", "sample.pptx"):
        (tmp_path / name).write_bytes((REPO / "examples" / name).read_bytes())
    run = isolated_run(fresh_python, "demo.py", "sample.pptx", str(tmp_path / "out" / "copy.pptx"), cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    assert "wrote " in run.stdout and (tmp_path / "out" / "copy.pptx").is_file()

    where = isolated_run(fresh_python, "-c", "import zandrel, zandrel_native; print(zandrel_native.__file__)",
                         cwd=tmp_path)
    assert where.returncode == 0, where.stderr
    module = pathlib.Path(where.stdout.strip())
    assert module.is_relative_to(fresh_python.parent.parent), module
    assert not module.is_relative_to(REPO), module


def test_native_module_needs_no_library_outside_the_wheel(fresh_python, tmp_path):
    where = isolated_run(fresh_python, "-c", "import zandrel_native; print(zandrel_native.__file__)", cwd=tmp_path)
    linked = subprocess.run(["ldd", where.stdout.strip()], capture_output=True, text=True, check=True).stdout
    for line in linked.splitlines():
        name = line.split()[0]
        if "=>" in line and "zandrel_py.libs" not in line:
            assert name.startswith(SYSTEM_LIBRARIES), line
        assert "not found" not in line, line
