#!/usr/bin/env python3
"""cmake --install into a fresh prefix P, then the installed program alone, far from the source tree:
- P/bin/varitask; P/share/varitask holds data/ (blocks, demo project, help page, pictures);
- P/share/applications/varitask.desktop names P/bin/varitask and the icon varitask, which is in
  P/share/icons/hicolor (valid by desktop-file-validate where that is installed);
- a program in P/bin finds its program folder P/share/varitask;
- P/bin/varitask builds P/share/varitask/projects/demo.zpj, started in an unrelated folder;
- P/bin/varitask grade loads the grading module installed under P/lib.

Usage: installed.py CMAKE BUILD_DIR PREFIX PROGRAM_FOLDER_PROBE
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    cmake, build, prefix, probe = sys.argv[1:5]
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    faults = []
    share = os.path.join(prefix, "share")
    program = os.path.join(prefix, "bin", "varitask")
    folder = os.path.join(share, "varitask")
    wanted = [program, os.path.join(folder, "spravka.htm"), os.path.join(folder, "fon.JPG"),
              os.path.join(folder, "projects", "demo.zpj"), os.path.join(folder, "pictures", "varitask.png"),
              os.path.join(share, "icons", "hicolor", "64x64", "apps", "varitask.png"),
              os.path.join(share, "icons", "hicolor", "scalable", "apps", "varitask.svg")]
    source_blocks = os.path.join(os.path.dirname(__file__), "..", "..", "data", "blocks")
    wanted += [os.path.join(folder, "blocks", b) for b in os.listdir(source_blocks)]
    # The fonts the pictures and PDFs are drawn in, with their licence.
    wanted += [os.path.join(folder, "fonts", f) for f in (
        "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
        "LiberationSerif-BoldItalic.ttf", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LICENSE")]
    faults += [f"not installed: {w}" for w in wanted if not os.path.isfile(w)]
    if not os.access(program, os.X_OK):
        faults.append(f"{program} cannot be run")

    entry = os.path.join(share, "applications", "varitask.desktop")
    text = open(entry, encoding="utf-8").read() if os.path.isfile(entry) else ""
    for line in (f"Exec={program}", "Icon=varitask", "Type=Application"):
        if line + "\n" not in text:
            faults.append(f"{entry} lacks the line {line!r}")
    if shutil.which("desktop-file-validate"):
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        if result.returncode != 0 or result.stdout.strip():
            faults.append(f"{entry}: {result.stdout.strip()} {result.stderr.strip()}")

    # A program started from P/bin looks for its data beside itself.
    copy = os.path.join(prefix, "bin", "program_folder_probe")
    shutil.copy(probe, copy)
    found = subprocess.run([copy], capture_output=True, text=True, check=True).stdout.strip()
    if os.path.realpath(found) != os.path.realpath(folder):
        faults.append(f"a program in {prefix}/bin finds its program folder at {found!r}, not {folder!r}")
    os.remove(copy)

    # The grade command loads the installed grading module.
    result = subprocess.run([program, "grade", "--help"], capture_output=True, text=True)
    if result.returncode != 0 or "FILE" not in result.stdout:
        faults.append(f"the installed program does not load its grading module: {result.stderr.strip()}")

    with tempfile.TemporaryDirectory() as elsewhere:
        work = os.path.join(elsewhere, "work")
        result = subprocess.run([program, "build", os.path.join(folder, "projects", "demo.zpj"), "--variants", "1",
                                 "--workdir", work], cwd=elsewhere, capture_output=True, text=True)
        if result.returncode != 0 or not os.path.isfile(os.path.join(work, "kro1.html")):
            faults.append(f"the installed program does not build the installed demo project: {result.stderr.strip()}")
    print(f"installed into {prefix}, {len(faults)} faults")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
