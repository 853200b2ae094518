#!/usr/bin/env python3
"""The Debian package: built with cpack from the build tree, then read with dpkg-deb.

Checks what a machine that installs it gets: the program, the link on PATH, the companion
files beside the program, the manual pages; nothing from the test build; the control fields
that apt reads; lower bounds of the dependencies that the built program really satisfies; and
that the packaged program runs from where the package puts it. Then what Debian asks of a
package: lintian finds no error and no warning; the copyright file and the changelog are there,
the changelog's latest entry is the package's version; compressed files carry no name or time
(the same sources give the same package); every link of the installed README leads to a file
that the package installs.

Usage: test_package.py PATH/zorva   (the build directory is the one holding the program)
Exit status 77 (skipped) when dpkg-deb or cpack is missing.
"""
import gzip
import posixpath
import re
import shutil
import subprocess
from pathlib import Path

import zorva_e2e as e2e

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_ONLY_PROGRAMS = ("zorva_tests", "zorva_device_write", "zorva_gen_text")
DOC_DIR = "/usr/share/doc/zorva"
MARKDOWN_LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")  # [text](target "title")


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
    expected = ["/usr/share/man/man1/zorva.1.gz", "/usr/share/man/it/man1/zorva.1.gz",
                f"{DOC_DIR}/copyright", f"{DOC_DIR}/changelog.gz"]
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
def lintian(cwd):
    """No error and no warning; no hardening note either, which some lintian versions rank as info."""
    if shutil.which("lintian") is None:
        e2e.skip("lintian manca (pacchetto lintian), il pacchetto non è passato al vaglio di Debian")
    package = package_in(cwd)
    done = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info", "--tag-display-limit", "0",
                           str(package)], capture_output=True, text=True)
    complaints = [line for line in done.stdout.splitlines()
                  if re.match(r"[EW]: ", line) or re.match(r"\w: \S+: hardening-", line)]
    assert done.returncode == 0 and not complaints, f"lintian (uscita {done.returncode}):\n{done.stdout}{done.stderr}"


@e2e.check
def documents(cwd):
    """The copyright file names the licence of LICENSE; the changelog's latest entry is this version."""
    package = package_in(cwd)
    version = control_fields(package)["Version"]
    doc = unpacked(package, cwd) / DOC_DIR.lstrip("/")
    copyright_text = (doc / "copyright").read_text(encoding="utf-8")
    assert re.match(r"Format: https?://\S+/copyright-format/1\.0/?\n", copyright_text), copyright_text[:200]
    assert re.search(r"^License: GPL-3\+$", copyright_text, re.MULTILINE), "copyright: manca la licenza GPL-3+"
    licence = (SOURCE_DIR / "LICENSE").read_text(encoding="utf-8")
    assert "GNU GENERAL PUBLIC LICENSE" in licence and "Version 3" in licence, "LICENSE non è la GPL 3"
    latest = gzip.decompress((doc / "changelog.gz").read_bytes()).decode("utf-8").split("\n", 1)[0]
    assert re.match(rf"zorva \({re.escape(version)}\) \S+; urgency=\w+$", latest), \
        f"changelog: l'ultima voce è {latest!r}, il pacchetto è {version}"


@e2e.check
def compressed_reproducibly(cwd):
    package = package_in(cwd)
    entries = file_list(package)
    root = unpacked(package, cwd)
    for path in entries:
        if path.endswith(".gz"):
            header = (root / path.lstrip("/")).read_bytes()[:10]
            flags, mtime = header[3], int.from_bytes(header[4:8], "little")
            assert header[:2] == b"\x1f\x8b" and mtime == 0 and not flags & 0x08, \
                f"{path}: compresso con nome o data (gzip -n)"


@e2e.check
def readme_links(cwd):
    """Every relative link of the installed README leads to a file of the package."""
    package = package_in(cwd)
    entries = file_list(package)
    readme = f"{DOC_DIR}/README.md"
    assert readme in entries, f"manca {readme} nel pacchetto"
    text = (unpacked(package, cwd) / readme.lstrip("/")).read_text(encoding="utf-8")
    for target in MARKDOWN_LINK.findall(text):
        if re.match(r"[a-z][a-z0-9+.-]*:", target, re.IGNORECASE) or target.startswith("#"):
            continue
        path = posixpath.normpath(posixpath.join(DOC_DIR, target.split("#", 1)[0]))
        assert path in entries and entries[path][0].startswith("-"), \
            f"il README installato rimanda a {target}, che il pacchetto non installa ({path})"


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
