#!/usr/bin/env python3
"""Builds a seeded series of the reference block and checks every key against sympy.

For each task whose equation the pupil reads as text, the expression cell is read back into
sympy, solved there, and the option the key marks must be the answer the task's flag asks for.
Usage: independent_check.py VARITASK BLOCK WORKDIR
"""
import re
import subprocess
import sys

try:
    import sympy
    from sympy.parsing.sympy_parser import (parse_expr, standard_transformations,
                                            implicit_multiplication_application)
except ImportError:
    print("sympy is not installed (python3-sympy): skipped")
    sys.exit(77)

varitask, block, workdir = sys.argv[1:4]
VARIANTS = 40
x = sympy.Symbol("x", real=True)
TRANSFORMS = standard_transformations + (implicit_multiplication_application,)

# task number in the block -> what its key must mark
RULES = {1: "root", 2: "larger+smaller", 3: "system", 6: "greatest integer", 11: "smaller above 1"}


def clean(text):
    text = text.replace(",", ".").replace("<b>", "").replace("</b>", "")
    text = text.replace("<u>></u>", ">=").replace("<u><</u>", "<=")
    return re.sub(r"<sup>(.*?)</sup>", r"**(\1)", text)


def expression(text):
    return parse_expr(text.strip(), transformations=TRANSFORMS, local_dict={"x": x})


def relation(text):
    text = clean(text)
    for op in (">=", "<=", "=", "<", ">"):
        if op in text:
            left, right = text.split(op, 1)
            return op, expression(left) - expression(right)
    raise ValueError("no relation in " + text)


def value(option):
    option = option.strip().replace(",", ".").replace(" ", "")
    return sympy.Rational(option) if option else None


def check_task(task, cell, options, key):
    parts = [relation(p) for p in cell.split("<br>")]
    keyed = [value(options[ord(k) - ord("A")]) for k in key]
    rule = RULES[task]
    if rule == "system":
        roots = sympy.solve(sympy.Eq(parts[-1][1], 0), x)
        expected = [sum(roots)]
    elif rule == "greatest integer":
        ops = {">=": lambda v: v >= 0, "<=": lambda v: v <= 0, "<": lambda v: v < 0, ">": lambda v: v > 0}
        solutions = [k for k in range(-300, 301) if all(ops[op](p.subs(x, k)) for op, p in parts)]
        expected = [max(solutions)]
    else:
        roots = sorted(set(sympy.solve(sympy.Eq(parts[0][1], 0), x)))
        if rule == "root":
            expected = [roots[0]]
        elif rule == "larger+smaller":
            expected = [roots[-1], roots[0]] if len(roots) > 1 else [roots[0]]
        else:
            expected = [min(r for r in roots if r > 1)]
    if keyed != expected:
        return f"task {task}: {cell!r} keyed {key} = {keyed}, expected {expected}"
    return None


subprocess.run([varitask, "build", "--block", block, "--tasks", ",".join(map(str, RULES)),
                "--variants", str(VARIANTS), "--seed", "7", "--workdir", workdir],
               check=True, stdout=subprocess.DEVNULL)
faults, checked = [], 0
for n in range(1, VARIANTS + 1):
    doc = open(f"{workdir}/kro{n}.html", encoding="cp1251", newline="").read().split("\r\n")
    keys = [re.fullmatch(r"<td>(.*)</td>", l).group(1) for l in doc[doc.index(
        "<h5>____________________________________________________</h5>"):] if re.fullmatch(r"<td>[A-J]*</td>", l)]
    rows = [i for i, l in enumerate(doc) if l.startswith("<TR ALIGN=center><th>Задание №")]
    for number, (row, task) in enumerate(zip(rows, RULES), start=1):
        cell = re.fullmatch(r"<td width=330 align=center valign=top>(.*)</td>", doc[row + 1]).group(1)
        options = re.fullmatch(r"(.*)</ol></td>", doc[row + 4]).group(1).split("<li>")[1:]
        fault = check_task(task, cell, options, keys[number - 1])
        checked += 1
        if fault:
            faults.append(f"kro{n}.html " + fault)
print(f"{checked} keys checked, {len(faults)} wrong")
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
