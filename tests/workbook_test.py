#!/usr/bin/env python3
"""The workbook of `jwcount-cli --xlsx` read back: every sheet holds exactly
the cells the tool prints for its page (the TSV), every written cell is a
string with the text format "@", nothing else is written, the sheets are
named as built, and the properties carry the drawing's file= line and the
date. Read with openpyxl; with --soffice also converted by LibreOffice Calc
(headless) and compared again, sheet by sheet.

  workbook_test.py --cli CLI [--wrapper WINE] --work DIR --tools TOOLS
                   [--soffice] FIXTURE...

With --wrapper the CLI runs through it (the Windows build under Wine); it
then runs in DIR and takes the files by relative names.
"""
import argparse
import csv
import datetime
import os
import shutil
import subprocess
import sys

import openpyxl

SHEETS = ["要素数", "レイヤグループ・レイヤ別 要素数", "レイヤグループ別 要素数", "線色別 要素数",
          "線種別 要素数", "線幅別 要素数", "ブロック名別 個数", "文字別 個数",
          "レイヤ・線色・線種別 線長", "レイヤ・色別 ソリッド面積"]

# Texts that a CSV opened in Excel would change (dates, numbers, formulas,
# leading zeros), a tab, and characters outside the ANSI code page's reach
# in UTF-8 only; as block names and texts they reach pages 7 and 8.
HOSTILE = ["007", "1-1", "9-9", "=1+2", "TRUE", "3.0E5", "'quoted", " spaced ", "1/2",
           "-0", "a\tb", "全角　空白", "①②"]


def hostile_drawing(path):
    lines = ["file=C:\\図面\\試験 [1].jww", "lg0", "ly0"]
    for i, t in enumerate(HOSTILE):
        lines.append(f'ch {i} 0 1 0 "{t}')
        lines.append(f"BL {i} 1 {t}")
    lines += ["lg1", "ly2", "lyn0", "1 2 3 4"]
    with open(path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8") + b"\r\n")


def run(args, cmd, cwd):
    full = ([args.wrapper] if args.wrapper else []) + [args.cli] + cmd
    env = dict(os.environ)
    r = subprocess.run(full, cwd=cwd, capture_output=True, env=env)
    return r.returncode, r.stdout, r.stderr


def tsv_pages(out):
    pages, cur = [], None
    for line in out.decode("utf-8").split("\n")[:-1]:
        if line.startswith("[Page "):
            cur = []
            pages.append(cur)
        else:
            cur.append(line.split("\t"))
    return pages


def flat(v):
    # The TSV turns tabs and line breaks into spaces; the workbook keeps them.
    return "" if v is None else v.replace("\t", " ").replace("\r", " ").replace("\n", " ")


def check_openpyxl(path, pages, title, failures, where):
    wb = openpyxl.load_workbook(path)
    if wb.sheetnames != SHEETS:
        failures.append(f"{where}: sheets {wb.sheetnames}")
    if (wb.properties.title or "") != title:
        failures.append(f"{where}: title {wb.properties.title!r}, not {title!r}")
    created = wb.properties.created
    if created is None or abs((datetime.datetime.utcnow() - created).total_seconds()) > 600:
        failures.append(f"{where}: created {created}")
    for ws, rows in zip(wb.worksheets, pages):
        w = max((len(r) for r in rows), default=0)
        if ws.max_row > max(len(rows), 1) or ws.max_column > max(w, 1):
            failures.append(f"{where}/{ws.title}: {ws.max_row}x{ws.max_column} beyond "
                            f"{len(rows)}x{w}")
        for r, row in enumerate(rows, 1):
            for c, want in enumerate(row, 1):
                cell = ws.cell(r, c)
                got = flat(cell.value)
                if got != want:
                    failures.append(f"{where}/{ws.title}!{cell.coordinate}: {got!r} != {want!r}")
                elif cell.value is not None and (cell.data_type != "s"
                                                 or cell.number_format != "@"):
                    failures.append(f"{where}/{ws.title}!{cell.coordinate}: type "
                                    f"{cell.data_type} format {cell.number_format!r}")
                elif cell.value is None and cell.has_style and cell.number_format != "General":
                    failures.append(f"{where}/{ws.title}!{cell.coordinate}: empty but styled")
        if rows and ws.freeze_panes != "A2":
            failures.append(f"{where}/{ws.title}: header not frozen ({ws.freeze_panes})")
        for c in range(1, w + 1):
            letter = openpyxl.utils.get_column_letter(c)
            if any(r[c - 1] for r in rows if len(r) >= c) and \
                    not ws.column_dimensions[letter].width:
                failures.append(f"{where}/{ws.title}: column {letter} has no width")


def check_soffice(path, pages, work, failures, where):
    # One CSV per sheet (UTF-8, tab-separated, every sheet: the filter's
    # 11th token -1), the cells as Calc shows them.
    outdir = os.path.join(work, "calc")
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    profile = "file://" + os.path.join(work, "calc-profile")
    r = subprocess.run(["soffice", f"-env:UserInstallation={profile}", "--headless",
                        "--convert-to", 'csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,'
                        'false,false,false,-1', "--outdir", outdir, path],
                       capture_output=True, timeout=300)
    stem = os.path.splitext(os.path.basename(path))[0]
    for i, (name, rows) in enumerate(zip(SHEETS, pages)):
        f = os.path.join(outdir, f"{stem}-{name}.csv")
        if not os.path.exists(f):
            failures.append(f"{where}: Calc wrote no {os.path.basename(f)} ({r.stderr[-300:]!r})")
            return
        with open(f, encoding="utf-8", newline="") as fh:
            got = [[flat(v) for v in row] for row in csv.reader(fh, delimiter="\t")]
        w = max((len(r) for r in rows), default=0)
        got = [row + [""] * (w - len(row)) for row in got]
        while got and not any(got[-1]):
            got.pop()
        if got != rows:
            for r_i, (a, b) in enumerate(zip(got, rows)):
                if a != b:
                    failures.append(f"{where}/Calc/{name} row {r_i + 1}: {a} != {b}")
                    break
            else:
                failures.append(f"{where}/Calc/{name}: {len(got)} rows, not {len(rows)}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--wrapper")
    ap.add_argument("--work", required=True)
    ap.add_argument("--tools", required=True)
    ap.add_argument("--soffice", action="store_true")
    ap.add_argument("fixtures", nargs="*")
    args = ap.parse_args()
    if args.soffice and shutil.which("soffice") is None:
        print("soffice not installed: skipped")
        return 77
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    drawings = []
    for i, f in enumerate(args.fixtures):
        shutil.copy(f, os.path.join(work, f"fixture{i}.txt"))
        drawings.append(f"fixture{i}.txt")
    hostile_drawing(os.path.join(work, "hostile.txt"))
    drawings.append("hostile.txt")
    subprocess.run([sys.executable, os.path.join(args.tools, "gen_temp.py"), "--entities",
                    "20000", "--encoding", "cp932", "--mix", "field", "--seed", "3", "--out",
                    os.path.join(work, "field.txt")], check=True)
    drawings.append("field.txt")

    failures = []
    for d in drawings:
        rc, out, err = run(args, [d], work)
        if rc != 0:
            failures.append(f"{d}: TSV run failed ({rc}): {err!r}")
            continue
        pages = tsv_pages(out)
        title = ""
        with open(os.path.join(work, d), "rb") as fh:
            head = fh.read(4096).split(b"\n")[:-1]
        for line in head:
            line = line.rstrip(b"\r").removeprefix(b"\xef\xbb\xbf")
            if line.startswith(b"file="):
                try:
                    title = line[5:].decode("utf-8")
                except UnicodeDecodeError:
                    title = line[5:].decode("cp932")
                break
        book = os.path.splitext(d)[0] + "_要素数.xlsx"
        # A file already there is replaced.
        with open(os.path.join(work, book), "wb") as fh:
            fh.write(b"old")
        rc, out, err = run(args, ["--xlsx", book, d], work)
        if rc != 0 or out:
            failures.append(f"{d}: --xlsx failed ({rc}): {err!r}")
            continue
        left = [n for n in os.listdir(work) if n.endswith(".tmp")]
        if left:
            failures.append(f"{d}: temporary files left: {left}")
        path = os.path.join(work, book)
        if args.soffice:
            check_soffice(path, pages, work, failures, d)
        else:
            check_openpyxl(path, pages, title, failures, d)

    if not args.soffice:
        # A folder that is not there: exit 1, the reason named, nothing written.
        rc, out, err = run(args, ["--xlsx", os.path.join("none", "x.xlsx"), drawings[0]], work)
        if rc != 1 or out or not err.startswith(b"jwcount-cli: cannot write "):
            failures.append(f"missing folder: {rc} {err!r}")
        # A file where the workbook must go that cannot be replaced: a folder.
        os.makedirs(os.path.join(work, "busy.xlsx", "in"))
        rc, out, err = run(args, ["--xlsx", "busy.xlsx", drawings[0]], work)
        if rc != 1 or not os.path.isdir(os.path.join(work, "busy.xlsx", "in")):
            failures.append(f"folder in the way: {rc} {err!r}")
        if [n for n in os.listdir(work) if n.endswith(".tmp")]:
            failures.append("temporary file left after a failure")
        # Usage: --xlsx goes with neither --page nor --csv.
        for bad in (["--xlsx", "a.xlsx", "--page", "2"], ["--csv", "--xlsx", "a.xlsx"],
                    ["--xlsx"]):
            rc, out, err = run(args, bad + [drawings[0]], work)
            if rc != 2 or out or os.path.exists(os.path.join(work, "a.xlsx")):
                failures.append(f"{bad}: {rc}")

    for f in failures[:40]:
        print(f)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print(f"{len(drawings)} drawings: every cell as printed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
