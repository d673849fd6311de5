#!/usr/bin/env python3
"""The shipped data files as a teacher's editor and the program's field reader see them.

- Blocks and projects are windows-1251 text (not UTF-8) with every line ended by CR LF.
- A block: the header "topic|count" with 8 to 15 tasks, the records numbered 1..count in order,
  the "end" line last; commas only inside quoted question and option lines (the field reader ends
  a field at a comma); no dot in a question that the decimal comma rule would turn into a comma;
  type lines with known keywords and flags; every task shows in the preview.
- The help page is windows-1251 and says so; docs/authoring/spravka.html is its UTF-8 copy.

Usage: shipped_files.py VARITASK DATA_DIR WORKDIR
"""
import os
import re
import subprocess
import sys

KINDS = {"kv_urv", "kv_ner", "kv_nrs", "kv_urs", "dr_urv", "dr_ner", "sq1urv", "sq1ner"}
ANSWER_FLAGS = set("pbmsvdxzeBn")


def text_of(path, faults):
    raw = open(path, "rb").read()
    try:
        raw.decode("utf-8")
        if any(b >= 0x80 for b in raw):
            faults.append(f"{path}: UTF-8, not windows-1251")
    except UnicodeDecodeError:
        pass
    try:
        return raw.decode("cp1251")
    except UnicodeDecodeError as e:
        faults.append(f"{path}: not windows-1251 ({e})")
        return ""


def check_line_ends(path, text, faults):
    if re.search(r"(?<!\r)\n|\r(?!\n)", text) or not text.endswith("\r\n"):
        faults.append(f"{path}: a line does not end in CR LF")


def check_type_line(where, line, faults):
    kind, flags = line[1:7], line[7:]
    columns = {9: " sn", 11: "nc0123456789", 13: "nox", 15: ANSWER_FLAGS, 17: "12345n"}
    if kind not in KINDS:
        faults.append(f"{where}: unknown kind {kind!r}")
    for column, allowed in columns.items():
        value = line[column - 1:column]
        if value and value not in allowed:
            faults.append(f"{where}: column {column} of the type line is {value!r}")
    if len(line) < 17 or any(line[c - 1] != " " for c in (8, 10, 12, 14, 16)):
        faults.append(f"{where}: the type line {line!r} does not fill its columns 2-17")


def check_block(varitask, path, workdir, faults):
    text = text_of(path, faults)
    check_line_ends(path, text, faults)
    lines = text.split("\r\n")[:-1]
    topic, _, count = lines[0].partition("|")
    if not count.strip().isdigit() or not 8 <= int(count) <= 15:
        faults.append(f"{path}: the header {lines[0]!r} does not give 8 to 15 tasks")
        return
    if lines[-1] != "end":
        faults.append(f"{path}: the last line is not \"end\"")
    numbers = [int(l) for l in lines if re.fullmatch(r"\d+", l)]
    if numbers != list(range(1, int(count) + 1)):
        faults.append(f"{path}: the records are numbered {numbers}, the header promises {count}")
    task, after_template = 0, 0
    for n, line in enumerate(lines[1:-1], start=2):
        where = f"{path}:{n}"
        if re.fullmatch(r"\d+", line):
            task, after_template = int(line), 0
            continue
        quoted = line.startswith('"') and line.endswith('"')
        field = line[1:-1] if quoted else line
        if "," in field and not (quoted and field[:1] in "!#"):
            faults.append(f"{where}: a comma outside a quoted question or option line: {line!r}")
        if field.startswith("!"):
            # a dot followed by anything but a blank, "<", a digit or the line's end becomes a comma
            for m in re.finditer(r"\.(?=[^\s<\d])", field):
                faults.append(f"{where}: the dot before {field[m.end():m.end() + 5]!r} would show as a comma")
        elif field.startswith("&"):
            after_template = 1
        elif after_template:
            after_template += 1
            if after_template == 3:
                check_type_line(f"{where} (task {task})", field, faults)
    for task in range(1, int(count) + 1):
        result = subprocess.run([varitask, "preview", path, "--task", str(task), "--seed", "3", "--workdir", workdir],
                                capture_output=True, text=True)
        if result.returncode != 0 or "<body" not in result.stdout:
            faults.append(f"{path} task {task}: the preview fails: {result.stderr.strip()}")


def main():
    varitask, data, workdir = sys.argv[1:4]
    faults = []
    blocks = sorted(os.path.join(data, "blocks", f) for f in os.listdir(os.path.join(data, "blocks")))
    for path in blocks:
        check_block(varitask, path, workdir, faults)
    for name in os.listdir(os.path.join(data, "projects")):
        path = os.path.join(data, "projects", name)
        check_line_ends(path, text_of(path, faults), faults)
    help_page = os.path.join(data, "spravka.htm")
    page = text_of(help_page, faults)
    if "charset=windows-1251" not in page:
        faults.append(f"{help_page}: does not declare charset=windows-1251")
    web_copy = os.path.join(data, "..", "docs", "authoring", "spravka.html")
    expected = page.replace("\r\n", "\n").replace("charset=windows-1251", "charset=utf-8")
    if not os.path.isfile(web_copy) or open(web_copy, encoding="utf-8").read() != expected:
        faults.append(f"{web_copy} is not the UTF-8 copy of {help_page} (run docs/authoring/make_copy)")
    print(f"{len(blocks)} blocks, {len(faults)} faults")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
