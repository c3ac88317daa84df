#!/usr/bin/env python3
"""Checks the release zip as a user on Japanese Windows and Jw_cad meet it.

    dist_zip_test.py ZIP VERSION OBJDUMP PACKAGE_DIR LICENSE

- one folder jwcount-VERSION/ with exactly the expected entries;
- every name outside ASCII flagged as UTF-8 (general-purpose bit 11) in both
  the central directory and the local header, and every name safe in code
  page 932;
- the batch files: code page 932, CR LF, the memo first, the directives in
  Jw_cad's order with "#" within a line's first 10 bytes, then the exe started
  by full path from the batch file's own folder and waited for;
- the guide and licence: code page 932, CR LF, what the guide must tell;
- the exe: stripped, the version in its version information, and imports only
  from DLLs that every Windows 10/11 has;
- writing the zip again from the same inputs gives the same bytes.
"""

import datetime
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

ZIP, VERSION, OBJDUMP, PACKAGE, LICENSE = (sys.argv[1:6] + [""] * 5)[:5]
FOLDER = f"jwcount-{VERSION}/"
RANGE_BAT = "要素数カウント（範囲選択）.bat"
WHOLE_BAT = "要素数カウント（図面全体）.bat"
DRAW_BAT = "要素数カウント（図面に作図）.bat"
GUIDE = "使い方.txt"
START = 'start /wait "" "%~dp0jwcount.exe"'

# DLLs that a clean Windows 10/11 installation has in System32.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
    "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll",
    "ucrtbase.dll", "user32.dll", "uxtheme.dll", "version.dll",
}


def lines_of(data: bytes, name: str, case: unittest.TestCase) -> list:
    """Decodes code page 932 text whose every line ends in CR LF."""
    text = data.decode("cp932")  # raises on bytes that are not code page 932
    case.assertTrue(text.endswith("\r\n"), f"{name}: last line without CR LF")
    body = text[:-2].split("\r\n")
    for i, line in enumerate(body, 1):
        case.assertNotIn("\r", line, f"{name} line {i}: lone CR")
        case.assertNotIn("\n", line, f"{name} line {i}: lone LF")
    return body


class ReleaseZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.zip = zipfile.ZipFile(ZIP)
        cls.raw = pathlib.Path(ZIP).read_bytes()

    def read(self, name: str) -> bytes:
        return self.zip.read(FOLDER + name)

    def test_entries(self):
        want = {FOLDER} | {FOLDER + n for n in
                           ("jwcount.exe", RANGE_BAT, WHOLE_BAT, DRAW_BAT, GUIDE,
                                            "LICENSE.txt")}
        self.assertEqual(want, set(self.zip.namelist()))
        self.assertIsNone(self.zip.testzip())

    def test_non_ascii_names_carry_the_utf8_flag(self):
        non_ascii = [i for i in self.zip.infolist() if not i.filename.isascii()]
        self.assertEqual(4, len(non_ascii))
        for info in self.zip.infolist():
            with self.subTest(name=info.filename):
                # Local header: signature, version, flags, ..., name length at 26.
                at = info.header_offset
                sig, flags = struct.unpack_from("<IxxH", self.raw, at)
                self.assertEqual(0x04034B50, sig)
                name_len = struct.unpack_from("<H", self.raw, at + 26)[0]
                local_name = self.raw[at + 30 : at + 30 + name_len]
                utf8 = not info.filename.isascii()
                self.assertEqual(utf8, bool(info.flag_bits & 0x800), "central directory")
                self.assertEqual(utf8, bool(flags & 0x800), "local header")
                self.assertEqual(info.filename.encode("utf-8"), local_name)
                # Jw_cad handles paths in code page 932: a name it cannot
                # encode, or one with a 0x5C trail byte (as in 表 or ソ) that
                # byte-wise path code takes for a backslash, breaks there.
                self.assertNotIn(b"\\", info.filename.encode("cp932"))

    def test_batch_files(self):
        cases = [
            # name, memo, directives between #cd and #e
            (RANGE_BAT, "@REM 要素数表示→EXCEL（範囲選択）",
             ["#h1", "#hc 要素数を数える範囲を選択して下さい", "#g1"]),
            (WHOLE_BAT, "@REM 要素数表示→EXCEL（図面全体）", ["#h4", "#g1"]),
            # The range, then the table's corner: Jw_cad writes it as "hp1".
            (DRAW_BAT, "@REM 要素数表示→図面に作図（範囲選択、表の左上を指示）",
             ["#h1", "#hc 要素数を数える範囲を選択して下さい", "#g1",
              "#1 作図する表の左上の位置を指示して下さい"]),
        ]
        for name, memo, selection in cases:
            with self.subTest(name=name):
                data = self.read(name)
                lines = lines_of(data, name, self)
                self.assertEqual(memo, lines[0])
                end = lines.index("REM #e")
                directives = lines[1 : end + 1]
                self.assertEqual(["REM #jww", "REM #cd"] + ["REM " + d for d in selection]
                                 + ["REM #e"], directives)
                for line in directives:
                    self.assertLess(line.encode("cp932").index(b"#"), 10, line)
                for line in lines[end + 1 :]:
                    self.assertNotIn("#", line, "no directive after #e")
                self.assertEqual(["@echo off", START], lines[end + 1 :])

    def test_guide_and_licence(self):
        guide = "\n".join(lines_of(self.read(GUIDE), GUIDE, self))
        musts = [
            VERSION, RANGE_BAT, WHOLE_BAT, DRAW_BAT, "図面に作図 (&D)", "「その他」→「外部変形」", "Program Files",
            "新規でEXCEL起動", "ファイル選択をしてEXCEL起動", "既に起動しているEXCELと接続",
            "現在PageをEXCELへ", "「未実行」", "hq", "jwcount.dat", "許可する",
            "MIT ライセンス", "LICENSE.txt",
        ]
        for must in musts:
            with self.subTest(must=must):
                self.assertIn(must, guide)
        licence = lines_of(self.read("LICENSE.txt"), "LICENSE.txt", self)
        self.assertEqual("MIT License", licence[0])

    def test_exe(self):
        exe = self.read("jwcount.exe")
        pe = struct.unpack_from("<I", exe, 0x3C)[0]
        self.assertEqual(b"PE\0\0", exe[pe : pe + 4])
        symbols = struct.unpack_from("<I", exe, pe + 4 + 12)[0]
        self.assertEqual(0, symbols, "symbol table left in the exe")
        # The version information holds the version as UTF-16 text.
        self.assertIn(f"{VERSION}.0".encode("utf-16-le"), exe)
        with tempfile.TemporaryDirectory() as tmp:
            path = pathlib.Path(tmp, "jwcount.exe")
            path.write_bytes(exe)
            dump = subprocess.run([OBJDUMP, "-p", str(path)], check=True,
                                  capture_output=True, text=True).stdout
        dlls = {line.split(":", 1)[1].strip().lower()
                for line in dump.splitlines() if "DLL Name:" in line}
        self.assertIn("kernel32.dll", dlls)
        self.assertEqual(set(), dlls - SYSTEM_DLLS, "DLLs a clean Windows lacks")

    def test_written_again_gives_the_same_bytes(self):
        tool = pathlib.Path(__file__).resolve().parent.parent / "tools" / "make_dist.py"
        # The zip may have been written with a release time: use the same.
        when = datetime.datetime(*self.zip.infolist()[0].date_time, tzinfo=datetime.timezone.utc)
        with tempfile.TemporaryDirectory() as tmp:
            exe = pathlib.Path(tmp, "jwcount.exe")
            exe.write_bytes(self.read("jwcount.exe"))
            out = pathlib.Path(tmp, "again.zip")
            subprocess.run([sys.executable, str(tool), "--exe", str(exe), "--version", VERSION,
                            "--package", PACKAGE, "--license", LICENSE, "--out", str(out),
                            "--time", str(int(when.timestamp()))], check=True)
            self.assertEqual(self.raw, out.read_bytes())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
