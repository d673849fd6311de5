#!/usr/bin/env python3
"""The demo project writes three variants a teacher could print: every selected task in each of
them, numbered in order, with its options, a key for every task and every picture in place.

Usage: demo_project.py VARITASK PROJECT.zpj WORKDIR
"""
import os
import re
import shutil
import subprocess
import sys


def selected_tasks(project):
    """How many tasks one variant of the project holds: a block's ticked tasks, or one of them."""
    lines = open(project, encoding="cp1251").read().splitlines()
    total, at = 0, 1
    for _ in range(int(lines[0])):
        rows = [int(v) for v in lines[at + 1:at + 17]]
        total += 1 if rows[15] and any(rows[:15]) else sum(rows[:15])
        at += 17
    return total


def main():
    varitask, project, workdir = sys.argv[1:4]
    shutil.rmtree(workdir, ignore_errors=True)
    subprocess.run([varitask, "build", project, "--variants", "3", "--workdir", workdir], check=True,
                   stdout=subprocess.DEVNULL)
    expected = selected_tasks(project)
    faults = []
    for n in (1, 2, 3):
        path = os.path.join(workdir, f"kro{n}.html")
        doc = open(path, encoding="cp1251", newline="").read()
        numbers = [int(k) for k in re.findall(r"Задание № (\d+)<br>", doc)]
        if numbers != list(range(1, expected + 1)):
            faults.append(f"{path}: tasks {numbers}, the project selects {expected}")
        if f"<h4>Вариант теста{n} * * * " not in doc:
            faults.append(f"{path}: no title of variant {n}")
        answers = doc[doc.index("<h5>"):]
        keys = re.findall(r"<td>([^<]*)</td>", answers.split("Правильный ответ</th>")[1])
        if len(keys) != expected or not all(k.strip() for k in keys):
            faults.append(f"{path}: the key {keys} does not give an answer for each of {expected} tasks")
        for picture in re.findall(r"<img src='([^']*)'", doc):
            if not os.path.isfile(os.path.join(workdir, picture)):
                faults.append(f"{path}: the picture {picture} is missing")
        if "<li>" not in doc:
            faults.append(f"{path}: no answer options")
    print(f"3 variants of {expected} tasks, {len(faults)} faults")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
