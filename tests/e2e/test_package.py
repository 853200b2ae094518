#!/usr/bin/env python3
"""The Debian package: built with cpack from the build tree, then read with dpkg-deb.

Checks what a machine that installs it gets: the program, the link on PATH, the companion
files beside the program, the manual pages; nothing from the test build; the control fields
that apt reads; lower bounds of the dependencies that the built program really satisfies; and
that the packaged program runs from where the package puts it.

Usage: test_package.py PATH/zorva   (the build directory is the one holding the program)
Exit status 77 (skipped) when dpkg-deb or cpack is missing.
"""
import re
import shutil
import subprocess
from pathlib import Path

import zorva_e2e as e2e

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_ONLY_PROGRAMS = ("zorva_tests", "zorva_device_write", "zorva_gen_text")


def run(*command, cwd=None):
    done = subprocess.run(list(command), capture_output=True, text=True, cwd=cwd)
    assert done.returncode == 0, f"{' '.join(map(str, command))} non riuscito:\n{done.stdout}{done.stderr}"
    return done.stdout


def package_in(cwd):
    """Builds the package of this build into `cwd`; returns its path."""
    for tool in ("dpkg-deb", "cpack"):
        if shutil.which(tool) is None:
            e2e.skip(f"{tool} non installato")
    build_dir = Path(e2e.binary()).parent
    if not (build_dir / "CPackConfig.cmake").exists():
        e2e.skip(f"{build_dir} non è una cartella di build di CMake")
    # A build with the sanitizers links their run-time libraries; it is never packaged.
    if "ZORVA_SANITIZE:BOOL=ON" in (build_dir / "CMakeCache.txt").read_text():
        e2e.skip("build con i sanitizer: non si impacchetta")
    out_dir = Path(cwd, "pacchetto")
    run("cpack", "--config", str(build_dir / "CPackConfig.cmake"), "-B", str(out_dir))
    packages = sorted(out_dir.glob("zorva_*.deb"))
    assert len(packages) == 1, f"attesi un pacchetto zorva_*.deb, trovati {packages}"
    return packages[0]


def unpacked(package, cwd):
    root = Path(cwd, "radice")
    run("dpkg-deb", "-x", str(package), str(root))
    return root


def file_list(package):
    """{path: (mode string, link target or None)} from dpkg-deb -c."""
    entries = {}
    for line in run("dpkg-deb", "-c", str(package)).splitlines():
        fields = line.split(None, 5)
        mode, rest = fields[0], fields[5]
        path, _, target = rest.partition(" -> ")
        entries[path.removeprefix(".").rstrip("/") or "/"] = (mode, target or None)
    return entries


@e2e.check
def files(cwd):
    entries = file_list(package_in(cwd))
    program = entries.get("/usr/lib/zorva/zorva")
    assert program and program[0].startswith("-") and "x" in program[0], f"programma: {program}"
    assert entries.get("/usr/bin/zorva") == ("lrwxrwxrwx", "../lib/zorva/zorva"), entries.get("/usr/bin/zorva")
    expected = ["/usr/share/man/man1/zorva.1", "/usr/share/man/it/man1/zorva.1"]
    expected += [f"/usr/lib/zorva/{c.name}" for c in (SOURCE_DIR / "data").glob("ZORVA.*")]
    for path in expected:
        assert path in entries, f"manca {path} nel pacchetto"
    for path in entries:
        assert path == "/" or path.startswith("/usr"), f"{path} è fuori da /usr"
        assert not any(path.endswith("/" + p) for p in BUILD_ONLY_PROGRAMS), f"{path} non va nel pacchetto"


def control_fields(package):
    fields = {}
    key = None
    for line in run("dpkg-deb", "-f", str(package)).splitlines():
        if line.startswith(" ") and key:
            fields[key] += "\n" + line
        else:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def dependency_bounds(text):
    """{package: lower bound or None} of a Depends-like field."""
    bounds = {}
    for item in filter(str.strip, text.split(",")):
        m = re.fullmatch(r"\s*([a-z0-9.+-]+)(?:\s*\(>=\s*([^)]+)\))?\s*", item)
        assert m, f"dipendenza illeggibile: {item!r}"
        bounds[m.group(1)] = m.group(2)
    return bounds


@e2e.check
def control(cwd):
    fields = control_fields(package_in(cwd))
    assert fields["Package"] == "zorva"
    assert re.fullmatch(r"8\.1\.\d+", fields["Version"]), fields["Version"]
    assert fields["Architecture"] == run("dpkg", "--print-architecture").strip()
    assert fields.get("Maintainer") and fields.get("Description"), fields
    depends = dependency_bounds(fields["Depends"])
    assert {"libc6", "libstdc++6", "libgcc-s1"} <= depends.keys(), depends
    assert {"libasound2", "cups-client"} <= dependency_bounds(fields.get("Recommends", "")).keys()


@e2e.check
def dependency_bounds_cover_the_program(cwd):
    """What dpkg-shlibdeps finds in the packaged program must be within the declared bounds."""
    if shutil.which("dpkg-shlibdeps") is None:
        e2e.skip("dpkg-shlibdeps manca (pacchetto dpkg-dev), limiti delle dipendenze non controllati")
    package = package_in(cwd)
    declared = dependency_bounds(control_fields(package)["Depends"])
    root = unpacked(package, cwd)
    # dpkg-shlibdeps wants to run inside a source package.
    (root / "debian").mkdir()
    (root / "debian" / "control").write_text("Source: zorva\n\nPackage: zorva\nArchitecture: any\n")
    out = run("dpkg-shlibdeps", "-O", "usr/lib/zorva/zorva", cwd=root)
    needed = dependency_bounds(out.strip().removeprefix("shlibs:Depends="))
    for name, bound in needed.items():
        assert name in declared, f"il programma usa {name}, che il pacchetto non dichiara"
        if bound:
            assert declared[name], f"{name} ha bisogno di >= {bound}, dichiarato senza versione"
            ok = subprocess.run(["dpkg", "--compare-versions", declared[name], "ge", bound]).returncode == 0
            assert ok, f"{name}: dichiarato >= {declared[name]}, il programma vuole >= {bound}"


@e2e.check
def packaged_program_runs(cwd):
    root = unpacked(package_in(cwd), cwd)
    work = root / "lavoro"
    work.mkdir()
    (work / "nota.txt").write_bytes(e2e.dos("ciao\n"))
    done = subprocess.run([str(root / "usr" / "bin" / "zorva"), "nota.txt"], input=b"2 \x1bS", cwd=work,
                          capture_output=True, timeout=60)
    assert done.returncode == 0, (done.returncode, done.stdout, done.stderr)
    assert (work / "nota.txt").read_bytes() == e2e.dos("CIAO\n")


if __name__ == "__main__":
    e2e.run()
