#!/usr/bin/env python3
"""A second opinion on every task of the shipped blocks, through sympy.

Each task is built by the program itself; then it is read the way the pupil reads it -- the
equation of the expression cell, the numbers of the question text, or the formula picture --
solved here by sympy, and the option the key marks must be the answer the wording asks for.
No option list may show one value twice.

- Tasks shown as text are built in a seeded series and read back from the variant documents.
- Tasks shown as a formula picture (root and fractional equations, a formula in a question, the
  fraction options) are built with scripted draws: the formula the pupil must see is worked out
  here from the draws and the parameter line, drawn again by "varitask eval dr_ur", and it must
  give the very picture of the variant. Only then is it solved.

The rules below say, task by task, what the wording asks for. A built task without a rule is a
fault, so a new task cannot slip past unchecked.

Usage: library_check.py VARITASK BLOCKS_DIR WORKDIR [--only BLOCK] [--variants N] [--pictures M] [--report]
Exit status: 0 all right, 1 faults, 77 sympy missing.
"""
import argparse
import functools
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
from fractions import Fraction

try:
    import sympy
    from sympy.parsing.sympy_parser import (implicit_multiplication_application, parse_expr, rationalize,
                                            standard_transformations)
except ImportError:
    print("sympy is not installed (python3-sympy): skipped")
    sys.exit(77)

x, y = sympy.symbols("x y", real=True)
TRANSFORMS = standard_transformations + (implicit_multiplication_application, rationalize)
NO_SOLUTION, ANY_NUMBER = "нет решения", "любое число"
PREVIEW_ONLY = ("kv_ner", "dr_ner", "sq1ner")  # shown in the preview, never written into variants


class Fault(Exception):
    pass


# ---------------------------------------------------------------- what the pupil reads

def plain(html):
    """The HTML of a cell or a question as text: tags gone, relations and powers written out."""
    t = html.replace("<u>></u>", " GE ").replace("<u><</u>", " LE ")
    t = re.sub(r"<(?![a-zA-Z/])", " LT ", t)  # a "<" that opens no tag is a relation
    t = re.sub(r"<sup>\s*(.*?)</sup>", r"^(\1)", t)
    t = re.sub(r"<[^>]*>", " ", t)
    t = t.replace(" GE ", ">=").replace(" LE ", "<=").replace(" LT ", "<")
    return re.sub(r"\s+", " ", t.replace("—", "-")).strip()


def number(text):
    return sympy.Rational(text.strip().rstrip(";").replace(",", ".").replace(" ", ""))


def expression(text):
    t = text.replace(",", ".").replace("^", "**").strip()
    return parse_expr(t, transformations=TRANSFORMS, local_dict={"x": x, "y": y})


def relation(text):
    """(relation, left side minus right side) of one equation or inequality."""
    text = plain(text)
    for op in (">=", "<=", "=", "<", ">"):
        if op in text:
            left, right = text.split(op, 1)
            return op, sympy.expand(expression(left) - expression(right))
    raise Fault("no relation in " + repr(text))


def real_roots(poly):
    """Distinct real roots, sorted; None when every number is a root."""
    poly = sympy.expand(poly)
    if poly == 0:
        return None
    return sorted(set(r for r in sympy.solve(sympy.Eq(poly, 0), x) if r.is_real))


HOLDS = {">=": lambda v: v >= 0, "<=": lambda v: v <= 0, "<": lambda v: v < 0, ">": lambda v: v > 0,
         "=": lambda v: v == 0}


class Integers(list):
    """The whole numbers that satisfy every (relation, polynomial), looked for in a window."""

    def __init__(self, parts, window=400):
        # exact rational coefficients, evaluated by Horner's rule: fast enough for the window
        polys = [(op, [Fraction(int(c.p), int(c.q)) for c in sympy.Poly(p, x).all_coeffs()]) for op, p in parts]
        value = lambda coeffs, k: functools.reduce(lambda acc, c: acc * k + c, coeffs, Fraction(0))
        super().__init__(k for k in range(-window, window + 1) if all(HOLDS[op](value(c, k)) for op, c in polys))
        self.unbounded_below = bool(self) and self[0] == -window
        self.unbounded_above = bool(self) and self[-1] == window

    def least(self):
        if self.unbounded_below or not self:
            raise Fault("no least integer solution")
        return self[0]

    def greatest(self):
        if self.unbounded_above or not self:
            raise Fault("no greatest integer solution")
        return self[-1]

    def finite(self):
        if self.unbounded_below or self.unbounded_above:
            raise Fault("infinitely many integer solutions")
        return list(self)


# ---------------------------------------------------------------- the variant documents

class Row:
    """One task of a written variant."""

    def __init__(self, question, cell, options):
        self.question, self.cell, self.options, self.key = question, cell, options, None

    def keyed(self):
        """The texts of the options the key marks, or the key itself when there are no options."""
        if not self.options:
            return self.key.split("!")
        return [self.options[ord(k) - ord("A")] for k in self.key]


def read_variant(path):
    doc = open(path, encoding="cp1251", newline="").read().split("\r\n")
    answers = doc.index("<h5>____________________________________________________</h5>")
    at = next(i for i in range(answers, len(doc)) if doc[i].endswith("<th>Правильный ответ</th>")) + 1
    keys = []
    while re.fullmatch(r"<td>(.*)</td>", doc[at]):
        keys.append(doc[at][4:-5])
        at += 1
    rows = []
    for i, line in enumerate(doc):
        m = re.match(r"<TR ALIGN=center><(?:th|td width=550)>Задание № *\d+<br>(.*?)(?:</th>|</td><td>)$", line)
        if not m:
            continue
        cell, j = None, i + 1
        c = re.fullmatch(r"<td width=330 align=center valign=top>(.*)</td>", doc[j])
        if c:
            cell, j = c.group(1), j + 1
        while doc[j] != "<b>Ответы</b>":
            j += 1
        o = re.fullmatch(r"(.*)</ol></td>", doc[j + 1])
        rows.append(Row(m.group(1), cell, o.group(1).split("<li>")[1:] if o else []))
    if len(rows) != len(keys):
        raise Fault(f"{path}: {len(rows)} tasks but {len(keys)} keys")
    for row, key in zip(rows, keys):
        row.key = key
    return rows


def run(cmd):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout


# ---------------------------------------------------------------- comparing

def same(text, expected, exact):
    """Does the option text show the expected value (or the expected words)? Not exact: the value
    may be cut after five decimals (precision "n") or to the width of an option."""
    if isinstance(expected, str) or text.strip() in (NO_SOLUTION, ANY_NUMBER):
        return text.strip() == expected
    value = number(text)
    if exact:
        return value == expected
    return abs(value - sympy.N(expected, 30)) < 1e-5


def check_options(row):
    """No two options show the same value (pictures and pairs are compared where they are checked)."""
    if any("<img" in o or o.strip().startswith("{") for o in row.options):
        return
    values = [o.strip() if o.strip() in (NO_SOLUTION, ANY_NUMBER) else number(o) for o in row.options]
    for i in range(len(values)):
        for j in range(i):
            if values[i] == values[j]:
                raise Fault(f"options {chr(65 + j)} and {chr(65 + i)} both read {row.options[i]!r}")


def expect(row, expected, precision):
    """The key marks these values, in order: the first as its precision flag writes it exactly, a
    second answer as far as an option shows it."""
    check_options(row)
    keyed = row.keyed()
    exact = precision != "n"
    if len(keyed) != len(expected) or not all(same(k, e, exact and i == 0)
                                              for i, (k, e) in enumerate(zip(keyed, expected))):
        raise Fault(f"keyed {row.key} = {keyed}, expected {[str(e) for e in expected]}")


def expect_pairs(row, pairs):
    """A pair answer: the keyed option lists exactly the solutions {x; y} of the system."""
    keyed = row.keyed()[0]
    shown = lambda text: set(re.findall(r"\{\s*(-?[\d.]+);\s*(-?[\d.]+)\}", text))
    if set((number(a), number(b)) for a, b in shown(keyed)) != set(pairs):
        raise Fault(f"keyed {row.key} = {keyed!r}, expected the pairs {sorted(pairs)}")
    for k, option in enumerate(row.options):
        if option != keyed and shown(option) == shown(keyed):
            raise Fault(f"option {chr(65 + k)} {option!r} repeats the answer")


# ---------------------------------------------------------------- what the wording asks for

def some(roots):
    if not roots:
        raise Fault("the equation has no real root")
    return roots


def larger(roots):
    return [some(roots)[-1]]


def smaller(roots):
    return [some(roots)[0]]


def larger_then_smaller(roots):
    return [roots[-1], roots[0]] if len(some(roots)) > 1 else [roots[-1]]


def only_root(roots):
    """"Решите уравнение" with one answer: the equation must have one root (or none, or all)."""
    if roots is None:
        return [ANY_NUMBER]
    if not roots:
        return [NO_SOLUTION]
    if len(roots) != 1:
        raise Fault(f"the equation has the roots {roots}, the task asks for one")
    return roots


def vieta_sum(poly):
    """The sum of the roots as the theorem of Vieta gives it (a double root counts twice)."""
    p = sympy.Poly(poly, x)
    a, b, c = [p.coeff_monomial(x**k) for k in (2, 1, 0)]
    if b * b - 4 * a * c < 0:
        raise Fault("the equation has no real roots")
    return [-b / a]


def cell_roots(row):
    return real_roots(relation(row.cell)[1])


def cell_integers(row):
    return Integers([relation(p) for p in row.cell.split("<br>")])


def found(row, pattern):
    m = re.search(pattern, plain(row.question))
    if not m:
        raise Fault(f"the question {plain(row.question)!r} does not match {pattern!r}")
    return m


def question_roots(row, pattern=r"уравнени[ея] (.*?=.*?)(?:[.,] |[.,]?$)"):
    return real_roots(relation(found(row, pattern).group(1))[1])


def question_integers(row, pattern):
    return Integers([relation(found(row, pattern).group(1))])


def nums(row):
    """The numbers of the question text, in order (exponents and the heading are not among them)."""
    return [number(n) for n in re.findall(r"(?<![\w^(])-?\d+(?:,\d+)?", plain(row.question))]


def question_system(row):
    """The solutions (x, y) of the system written in the question's braces table."""
    m = re.search(r"<td>(?!<font)(.*?)</td></tr></table>", row.question)
    return solutions([part.split("=") for part in plain_parts(m.group(1))])


def plain_parts(html):
    return [plain(part) for part in html.split("<br>")]


def solutions(sides):
    eqs = [sympy.Eq(expression(left), expression(right)) for left, right in sides]
    return [(s[x], s[y]) for s in sympy.solve(eqs, [x, y], dict=True) if s[x].is_real and s[y].is_real]


def two_lines(row):
    lines = re.findall(r"y = (.*?)(?: и |\.$)", plain(row.question))
    return solutions([("y", lines[0]), ("y", lines[1])])


def rectangle(row):
    p, s = nums(row)[:2]
    return [(a, b) for a, b in solutions([("2*(x+y)", str(p)), ("x*y", str(s))])]


def pairs(rule):
    rule.pairs = True
    return rule


EQUATIONS_IN_QUESTION = r"выражений (.*) и (.*) равны"

TEXT_TASKS = {
    "lineinye.zbk": {
        **{t: lambda r: only_root(cell_roots(r)) for t in (1, 2, 3, 4, 5, 6, 9)},
        7: lambda r: only_root(question_roots(r)), 8: lambda r: only_root(question_roots(r)),
        10: lambda r: only_root(real_roots(expression(found(r, EQUATIONS_IN_QUESTION).group(1))
                                           - expression(found(r, EQUATIONS_IN_QUESTION).group(2)))),
    },
    "kvadratnye.zbk": {
        1: lambda r: smaller(cell_roots(r)), 2: lambda r: larger_then_smaller(question_roots(r)),
        3: lambda r: [v for v in cell_roots(r) if v != 0], 4: lambda r: larger(question_roots(r)),
        5: lambda r: [max(question_roots(r))] if question_roots(r) else [NO_SOLUTION],
        6: lambda r: larger(cell_roots(r)), 7: lambda r: only_root(cell_roots(r)),
        8: lambda r: [sum(cell_roots(r))], 9: lambda r: vieta_sum(relation(r.cell)[1]),
        10: lambda r: larger(question_roots(r)), 11: lambda r: larger_then_smaller(question_roots(r)),
        12: lambda r: larger_then_smaller(question_roots(r)),  # the positive root, then the negative
        13: lambda r: [max(question_roots(r, r"уравнения (.*?=.*?) \."))],
        14: lambda r: [max(v for v in question_roots(r, r"уравнения (.*?=\s*0)") if 2 <= v <= 6)],
        15: lambda r: larger(cell_roots(r)),
    },
    "neravenstva.zbk": {
        4: lambda r: [question_integers(r, r"неравенства (.*)\.$").greatest()],
        5: lambda r: [question_integers(r, r"неравенства (.*)\.$").least()],
        6: lambda r: [question_integers(r, r"неравенства (.*)\.$").least()],
        7: lambda r: [cell_integers(r).greatest()], 8: lambda r: [cell_integers(r).least()],
        9: lambda r: [len(question_integers(r, r"неравенство (.*)\?").finite())],
        10: lambda r: [sum(cell_integers(r).finite())], 11: lambda r: [cell_integers(r).greatest()],
        12: lambda r: [cell_integers(r).least()],
    },
    "sistemy.zbk": {
        **{t: pairs(question_system) for t in (1, 3, 4, 5, 9)},
        2: lambda r: [question_system(r)[0][1]],
        6: pairs(two_lines),
        7: lambda r: [(nums(r)[0] - nums(r)[1]) / 2],  # the sum and the difference: the smaller number
        8: pairs(rectangle),
        10: lambda r: [nums(r)[2] - (nums(r)[1] - nums(r)[2]) / (nums(r)[0] - 1)],  # the pen
    },
    "zadachi.zbk": {
        1: lambda r: [4 * nums(r)[0]],
        2: lambda r: [nums(r)[0] / 2 - nums(r)[1]],
        3: lambda r: [sympy.sqrt(nums(r)[0])],
        4: lambda r: [nums(r)[0] / (nums(r)[1] + nums(r)[2])],
        5: lambda r: [nums(r)[0] * (100 - nums(r)[1]) / 100],
        7: lambda r: [max(real_roots(x * (x + 1) - nums(r)[0]))],
        8: lambda r: [nums(r)[2] / (nums(r)[0] + nums(r)[1])],
        9: lambda r: [max(real_roots(x * (x - nums(r)[0]) - nums(r)[1]))],
        10: lambda r: [1 / (1 / nums(r)[0] + 1 / nums(r)[1])],
        11: lambda r: [nums(r)[1] * 100 / nums(r)[0]],
    },
    "primer.zbk": {
        1: lambda r: only_root(cell_roots(r)), 2: lambda r: larger(cell_roots(r)),
        3: lambda r: [v for v in cell_roots(r) if v != 0], 4: lambda r: [4 * nums(r)[0]],
        5: lambda r: only_root(question_roots(r)), 6: pairs(question_system),
    },
}


# ---------------------------------------------------------------- the block files

def read_block(path):
    """task number -> its template, parameter line and type line flags."""
    tasks, current = {}, None
    for line in open(path, encoding="cp1251").read().splitlines()[1:]:
        line = line.strip('"')
        if re.fullmatch(r"\d+", line):
            current = tasks[int(line)] = {}
        elif current is None or line[:1] in "!#" or line == "end":
            continue
        elif "template" not in current:
            current["template"] = line[1:]
        elif "params" not in current:
            current["params"] = line[1:]
        elif "kind" not in current:
            current.update(kind=line[1:7], precision=line[10:11] or "0", display=line[12:13] or "n")
    return tasks


# ---------------------------------------------------------------- numbers drawn from a script

def parameters(line):
    """The letter ranges of a parameter line: letter -> (width, start, decimals)."""
    values = dict(re.findall(r"([a-g]s?z?)=(-?[\d.]*);", line))
    return {l: (float(values.get(l, 0)), float(values.get(l + "s", 0)), int(float(values.get(l + "z", 0))))
            for l in "abcdefg"}


def draw(letter, ranges, r):
    """The value a letter takes for the scripted draw r (a single-precision number in [0, 1))."""
    width, start, decimals = ranges[letter]
    r = struct.unpack("f", struct.pack("f", r))[0]
    if letter in "abcde":
        return start + math.floor(width * r)
    scale = 10**decimals
    return math.floor(scale * (start + width * r)) / scale


def num_to_text(v):
    """A number as the program writes it: a blank or "-", no zero before the point."""
    if v == int(v):
        return (" " if v >= 0 else "-") + str(abs(int(v)))
    text = "%.15g" % abs(v)
    return (" " if v >= 0 else "-") + (text[1:] if text.startswith("0.") else text)


def substituted(template, ranges, draws):
    """The formula with its letters drawn as the picture engine writes them, and the draws used:
    a, c, f and g their number text; b and d replace the "+ " before them by "-" and the magnitude."""
    out, used, pos = "", 0, 0
    for m in re.finditer(r"\{ch\}(.*?)\{zn\}(.*?)\{dr/", template):
        out += template[pos:m.start(1)]
        for span, numerator in ((m.group(1), True), (m.group(2), False)):
            built = ""
            for i, ch in enumerate(span):
                if ch in "acf" or (ch == "g" and not (numerator and i > 0 and span[i - 1] == "t")):
                    built += num_to_text(draw(ch, ranges, draws[used]))
                    used += 1
                elif ch in "bd":
                    built = built[:-2] + "-" + num_to_text(abs(draw(ch, ranges, draws[used])))
                    used += 1
                else:
                    built += ch
            out += built + ("{zn}" if numerator else "")
        pos = m.end(2)
    return out + template[pos:], used


def constants(template, ranges, draws):
    """The constants an x-flagged template such as "x=c+0(a)" draws, by letter (its A0 entries)."""
    letters = sorted(re.findall(r"(?<![/A-Za-z])([a-g])(?![x(a-z])", template))
    return [sympy.nsimplify(draw(l, ranges, r)) for l, r in zip(letters, draws)]


def same_picture(varitask, workdir, formula, params, picture):
    """Draws the formula again as a document picture and compares it with the variant's."""
    shutil.rmtree(workdir, ignore_errors=True)
    run([varitask, "eval", "dr_ur", "--template", formula, "--params", params, "--document", "--n-pic", "1",
         "--workdir", workdir])
    return open(os.path.join(workdir, "ImageF", "www 1.bmp"), "rb").read() == open(picture, "rb").read()


def build_scripted(varitask, block_path, task, per_attempt, workdir, rng):
    """One variant of one task with scripted draws for 60 attempts: its row and the draws."""
    draws = [round(rng.random(), 6) for _ in range(per_attempt * 60)]
    shutil.rmtree(workdir, ignore_errors=True)
    run([varitask, "build", "--block", block_path, "--tasks", str(task), "--draws", ",".join(map(str, draws)),
         "--workdir", workdir])
    return read_variant(os.path.join(workdir, "kro1.html"))[0], draws


def accepted_attempt(varitask, workdir, row, params, formula_of, per_attempt, draws):
    """A rejected attempt draws anew: the formula of the attempt whose picture the variant shows."""
    picture = os.path.join(workdir, re.search(r"<img src='([^']*)'>", row.question + (row.cell or "")).group(1))
    for attempt in range(60):
        formula = formula_of(draws[attempt * per_attempt:])
        if same_picture(varitask, os.path.join(workdir, "again"), formula, params, picture):
            return formula
    raise Fault(f"no attempt of the script gives the variant's picture (the first: {formula_of(draws).strip()})")


# ---------------------------------------------------------------- formula pictures

def readable(text):
    """Numerator or denominator markup as sympy text: "{s/2}" an exponent, "sq/" a root that runs to
    a backslash in its segment or else to the end of the part, "{1}" no denominator."""
    if text == "{1}":
        return "1"
    out, open_root = "", False
    for size, body in re.findall(r"\{(\d+|s)/(.*?)\}", text):
        if body.startswith("sq/"):
            body, open_root = "sqrt(" + body[3:], True
        if open_root and "\\" in body:
            body, open_root = body.split("\\")[0] + ")", False
        out += "**(" + body + ")" if size == "s" else body
    return out + (")" if open_root else "")


def picture_roots(formula):
    """The real roots of the equation a formula picture shows, each checked in the equation itself
    (a denominator that vanishes or a root of a negative number rules it out)."""
    sides, sign, side = [0, 0], 1, 0
    for num, den, marker in re.findall(r"\{ch\}(.*?)\{zn\}(.*?)\{dr/(..)", formula):
        term = expression(readable(num)) / expression(readable(den))
        if marker == "=k":  # a root over the whole element, "= 0" after it
            term = sympy.sqrt(term)
        sides[side] += sign * term
        if marker[0] == "=":
            side, sign = 1, 1
        elif marker[0] in "+-":
            sign = 1 if marker[0] == "+" else -1
    left, right = sides
    if sympy.simplify(left - right) == 0:
        raise Fault("the equation holds for every x where it is defined")
    roots = []
    for r in sympy.solve(sympy.Eq(left, right), x):
        l, rr = left.subs(x, r), right.subs(x, r)
        if r.is_real and l.is_real and rr.is_real and abs(sympy.N(l - rr)) < 1e-9:
            roots.append(sympy.nsimplify(r))
    return sorted(set(roots))


PICTURE_RULES = {  # what the wording asks of a picture equation; any other task: its only root
    ("drobnye.zbk", 5): larger, ("drobnye.zbk", 7): larger_then_smaller, ("drobnye.zbk", 8): larger,
    ("korni.zbk", 6): larger, ("korni.zbk", 8): smaller,
}


def check_picture_task(varitask, block, block_path, task, record, workdir, rng):
    ranges = parameters(record["params"])
    per_attempt = substituted(record["template"], ranges, [0.5] * 100)[1]
    row, draws = build_scripted(varitask, block_path, task, per_attempt, workdir, rng)
    formula = accepted_attempt(varitask, workdir, row, record["params"],
                               lambda d: substituted(record["template"], ranges, d)[0], per_attempt, draws)
    try:
        expect(row, PICTURE_RULES.get((block, task), only_root)(picture_roots(formula)), record["precision"])
    except Fault as f:
        raise Fault(f"{formula.strip()}: {f}")
    return formula


# A formula in a question text: what it must show and the answer, from the drawn constants a.
def reduced(n, d):
    """A fraction as the question shows it after reduction: a numerator 1 without its blank, and a
    denominator 1 left out."""
    g = math.gcd(int(n), int(d))
    n, d = n // g, d // g
    return "{ch}{12/" + {1: "1", -1: "-1"}.get(n, num_to_text(n)) + "}{zn}" + \
        ("{1}" if d == 1 else "{12/" + num_to_text(d) + "}")


FORMULA_TASKS = {
    ("korni.zbk", 2): (lambda a: "{ch}{12/" + num_to_text(a[1] ** a[0]) + "}{zn}{1}{dr/" + str(int(a[0])) + "k} ",
                       lambda a: a[1]),  # the a-th root of c to the power a
    ("zadachi.zbk", 6): (lambda a: "{ch}{12/x}{zn}{12/" + num_to_text(a[0]) + "}{dr/=}" + reduced(a[1], a[2]) +
                         "{dr/ } ", lambda a: sympy.Rational(int(a[0] * a[1]), int(a[2]))),  # x/a = c/f
    ("zadachi.zbk", 12): (lambda a: reduced(a[0], a[1]) + "{dr/+}" + reduced(2 * a[2] - 1, 2 * a[1]) + "{dr/ } ",
                          lambda a: sympy.Rational(int(2 * a[0] + 2 * a[2] - 1), int(2 * a[1]))),  # a/c + (2e-1)/2c
}


def check_formula_task(varitask, block, block_path, task, record, workdir, rng):
    ranges = parameters(record["params"])
    formula_of, answer_of = FORMULA_TASKS[(block, task)]
    per_attempt = len(constants(record["template"], ranges, [0.5] * 10))
    row, draws = build_scripted(varitask, block_path, task, per_attempt, workdir, rng)
    formula = accepted_attempt(varitask, workdir, row, record["params"],
                               lambda d: formula_of(constants(record["template"], ranges, d)), per_attempt, draws)
    for attempt in range(60):
        a = constants(record["template"], ranges, draws[attempt * per_attempt:])
        if formula_of(a) == formula:
            expect(row, [answer_of(a)], record["precision"])
            return formula


# Fraction options (answer flag "v"): every option picture is drawn again from what it must show.
def fraction(n, d, root=False):
    """A drawn number carries its sign blank; a number written in the option line (a text) does not."""
    text = lambda v: v if isinstance(v, str) else num_to_text(v)
    return "{ch}{12/" + ("sq/" if root else "") + text(n) + "}{zn}" + \
        ("{1}" if d is None else "{12/" + text(d) + "}") + "{dr/ } "


def linear_fractions(row):
    """a·x = a·c + 1: the answer (ac+1)/a and three distractors, none of them a whole number."""
    a, total = int(nums(row)[0]), int(nums(row)[1])
    if (total - 1) % a:
        raise Fault(f"the question {plain(row.question)!r} is not a·x = a·c + 1")
    return [(fraction(total, a), sympy.Rational(total, a)), (fraction(a, total), sympy.Rational(a, total)),
            (fraction(total - 2, a), sympy.Rational(total - 2, a)),
            (fraction(total + a, a), sympy.Rational(total + a, a))]


def square_root_fractions(row):
    """x^2 = c^2 + c + 1 (always odd): the answer its square root, two fractions and the number c."""
    s = int(nums(row)[-1])
    return [(fraction(s, None, True), sympy.sqrt(s)), (fraction(s, "2"), sympy.Rational(s, 2)),
            (fraction(s, "2", True), sympy.sqrt(s) / 2), (None, (sympy.sqrt(4 * s - 3) - 1) / 2)]


FRACTION_TASKS = {("lineinye.zbk", 11): linear_fractions, ("korni.zbk", 10): square_root_fractions}


def check_fraction_options(varitask, block, task, row, workdir, params):
    shown = FRACTION_TASKS[(block, task)](row)  # the keyed option first
    values = [v for _, v in shown]
    if len(set(values)) != len(values):
        raise Fault(f"two options show the same value: {values}")
    matched = {}
    for k, option in enumerate(row.options):
        picture = re.search(r"<img src='([^']*)'", option)
        for formula, value in shown:
            if picture and formula and same_picture(varitask, os.path.join(workdir, "again"), formula, params,
                                                    os.path.join(workdir, picture.group(1))):
                matched[chr(65 + k)] = value
            if not picture and formula is None and number(option) == value:
                matched[chr(65 + k)] = value
    if len(matched) != len(row.options):
        raise Fault(f"the options {row.options} are not the fractions {[f for f, _ in shown]}")
    if row.key != [k for k, v in matched.items() if v == values[0]][0]:
        raise Fault(f"keyed {row.key} = {matched.get(row.key)}, expected {values[0]}")


# ---------------------------------------------------------------- the walk

def check_text_tasks(args, block, path, tasks, counts, faults):
    rules = TEXT_TASKS.get(block, {})
    built = [t for t in sorted(tasks) if t in rules or (block, t) in FRACTION_TASKS]
    if not built:
        return
    work = os.path.join(args.workdir, block)
    shutil.rmtree(work, ignore_errors=True)
    run([args.varitask, "build", "--block", path, "--tasks", ",".join(map(str, built)),
         "--variants", str(args.variants), "--seed", "11", "--workdir", work])
    for n in range(1, args.variants + 1):
        for task, row in zip(built, read_variant(os.path.join(work, f"kro{n}.html"))):
            try:
                if (block, task) in FRACTION_TASKS:
                    check_fraction_options(args.varitask, block, task, row, work, tasks[task]["params"])
                elif getattr(rules[task], "pairs", False):
                    expect_pairs(row, rules[task](row))
                else:
                    expect(row, rules[task](row), tasks[task]["precision"])
                counts[task] += 1
            except (Fault, ValueError, TypeError, IndexError, AttributeError, sympy.SympifyError) as e:
                faults.append(f"{block} task {task}, kro{n}.html: {plain(row.question)!r} "
                              f"{plain(row.cell or '')!r}: {e}")


def check_picture_tasks(args, block, path, tasks, counts, faults, rng):
    for task in sorted(tasks):
        record = tasks[task]
        if (block, task) in FORMULA_TASKS:
            check = check_formula_task
        elif record["kind"] in ("sq1urv", "dr_urv"):
            check = check_picture_task
        else:
            continue
        for _ in range(args.pictures):
            try:
                formula = check(args.varitask, block, path, task, record, os.path.join(args.workdir, "pictures"), rng)
                counts[task] += 1
                if args.report:
                    print(f"  {block} task {task}: {formula.strip()}")
            except (Fault, subprocess.CalledProcessError, ValueError, TypeError, IndexError) as e:
                faults.append(f"{block} task {task}: {e}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("varitask")
    ap.add_argument("blocks")
    ap.add_argument("workdir")
    ap.add_argument("--only", help="check this block (a file name in BLOCKS_DIR) alone")
    ap.add_argument("--variants", type=int, default=30, help="variants of the text tasks (default 30)")
    ap.add_argument("--pictures", type=int, default=6, help="scripted builds of each picture task (default 6)")
    ap.add_argument("--report", action="store_true", help="a line for every task and every formula checked")
    args = ap.parse_args()
    rng = random.Random(20240611)
    faults, checked = [], 0
    for block in sorted(os.listdir(args.blocks)):
        if not block.endswith(".zbk") or (args.only and block != args.only):
            continue
        path = os.path.join(args.blocks, block)
        tasks = read_block(path)
        counts = {t: 0 for t in tasks}
        check_text_tasks(args, block, path, tasks, counts, faults)
        check_picture_tasks(args, block, path, tasks, counts, faults, rng)
        for task in sorted(tasks):
            checked += counts[task]
            kind = tasks[task]["kind"]
            if args.report:
                print(f"{block} task {task} ({kind}): " + (f"{counts[task]} instances checked" if counts[task]
                      else "shown in the preview only" if kind in PREVIEW_ONLY else "NOT CHECKED"))
            if counts[task] == 0 and kind not in PREVIEW_ONLY and not any(f.startswith(f"{block} task {task}")
                                                                         for f in faults):
                faults.append(f"{block} task {task}: no rule checks it")
    print(f"{checked} task instances checked, {len(faults)} faults")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
