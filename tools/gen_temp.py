#!/usr/bin/env python3
"""Writes a realistic JWC_TEMP.TXT of N entities, as Jw_cad hands it to an
external transformation: the header lines, then entities of every kind with
the layer, attribute and text-kind lines between them, polylines, dimensions,
texts in Japanese, numbers as Jw_cad writes them (up to 15 significant
digits, e.g. -1234.56789012345), CR LF line ends.

    gen_temp.py --entities N --encoding utf8|cp932 --out FILE [--seed S]
                [--mix plain|field]

utf8 is written with a byte-order mark, cp932 without (as Jw_cad does).
The output is the same for the same arguments.

--mix plain (the default) mixes round and short numbers with long ones and
keeps the attributes for tens of entities. --mix field is a drawing as it
comes from the field: every number with 15 significant digits, the layer,
colour, line type or width changing every few entities, and a third of the
entities texts of several Japanese words.
"""
import argparse
import random

WORDS = ["壁", "柱", "扉", "窓", "階段", "便所", "浴室", "台所", "寝室", "居間", "玄関", "収納",
         "廊下", "和室", "洋室", "納戸", "バルコニー", "ｷｯﾁﾝ", "通り芯", "基礎", "梁", "床",
         "天井", "屋根", "外壁", "開口", "排水", "給水", "電気", "照明", "平面図", "立面図",
         "断面図", "縮尺", "図面", "設計", "確認", "変更", "A-1", "W900", "H2100", "FL+150"]
FONTS = ["ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック"]


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.out = []

    def num(self, lo=-20000.0, hi=20000.0):
        r = self.r
        k = r.random()
        if k < 0.2:  # round values, as drawn on a grid
            return str(int(r.uniform(lo, hi) / 50) * 50)
        if k < 0.35:
            return "%.1f" % r.uniform(lo, hi)
        return "%.15g" % r.uniform(lo, hi)

    def pt(self):
        return self.num() + " " + self.num()

    def ang(self):
        return "%.15g" % self.r.uniform(0, 360)

    def text(self):
        r = self.r
        return "".join(r.choice(WORDS) for _ in range(r.randint(1, 3))) + (
            str(r.randint(1, 99)) if r.random() < 0.3 else "")

    def w(self, line):
        self.out.append(line)

    def header(self):
        r = self.r
        self.w("hq")
        self.w("file=C:\\jww\\作業\\平面図 %d.jww" % r.randint(1, 99))
        self.w("hk 0")
        self.w("hs " + " ".join(r.choice(["1", "50", "100", "200"]) for _ in range(16)))
        self.w("hzs 420 297")
        self.w("hcw 2 2.5 3 3.5 4 5 6 7 8 10")
        self.w("hch 2 2.5 3 3.5 4 5 6 7 8 10")
        self.w("hcd 0 0 0.5 0.5 0.5 1 1 1 1 1")
        self.w("hcc 1 2 3 4 5 6 7 8 9 2")
        self.w("hn " + self.pt() + " " + self.pt())
        self.w("hrgb " + " ".join(str(r.randint(0, 16777215)) for _ in range(20)))
        for g in range(16):
            self.w("lg%X %d" % (g, r.choice([0, 1, 2, 3])))
            self.w("lgn%s %d" % (r.choice(WORDS), g))
        self.w("lg0")
        for y in range(16):
            self.w("ly%X %d" % (y, r.choice([0, 1, 2, 3])))
            self.w("lyn" + r.choice(WORDS))
        self.w("ly0")
        self.w("lc1")
        self.w("lt1")
        self.w("lw0")
        self.w("hp1 " + self.pt())
        self.w("hp2ln " + self.pt())

    def attributes(self):
        r = self.r
        k = r.random()
        if k < 0.02:
            self.w("lg%X" % r.randrange(16))
            self.w("ly%X" % r.randrange(16))
        elif k < 0.05:
            self.w("ly%X" % r.randrange(16))
        if r.random() < 0.15:
            self.w("lc%d" % r.randint(1, 9))
        if r.random() < 0.08:
            self.w("lt%d" % r.randint(1, 9))
        if r.random() < 0.05:
            self.w("lw%d" % r.choice([0, 1, 13, 25, 50]))
        if r.random() < 0.02:
            self.w("z%d" % r.randint(1, 5))
        if r.random() < 0.005:
            self.w("hhp%d" % r.randint(1, 2))

    def entity(self, room):
        """Writes entities (a polyline counts each segment, at most `room`); returns the count."""
        k = self.r.random()
        if k < 0.40:
            return self.line()
        if k < 0.50 and room >= 2:
            return self.polyline(room)
        if k < 0.56:
            return self.circle()
        if k < 0.64:
            return self.arc()
        if k < 0.76:
            return self.text_entity()
        if k < 0.78:
            return self.point()
        if k < 0.79:
            return self.mark()
        if k < 0.86:
            return self.dimension()
        if k < 0.88:
            return self.block()
        return self.solid()

    def line(self):
        self.w(" " + self.pt() + " " + self.pt())
        return 1

    def polyline(self, room):
        r = self.r
        n = min(r.randint(2, 8), room)
        self.w("pl")
        x, y = self.num(), self.num()
        for _ in range(n):
            nx, ny = self.num(), self.num()
            self.w(" %s %s %s %s" % (x, y, nx, ny))
            x, y = nx, ny
        self.w("#")
        return n

    def circle(self):
        self.w("ci " + self.pt() + " " + self.num(1, 5000))
        return 1

    def arc(self):
        r = self.r
        self.w("ci %s %s %s %s %s %s" % (self.pt(), self.num(1, 5000), self.ang(), self.ang(),
                                         r.choice(["1", "0.5", "%.15g" % r.random()]),
                                         r.choice(["0", self.ang()])))
        return 1

    def text_entity(self):
        r = self.r
        if r.random() < 0.1:
            self.w("cn%d" % r.randint(1, 10))
        elif r.random() < 0.02:
            self.w("cn0 %s %s 0 %d" % (r.choice(["2.5", "3"]), r.choice(["2.5", "3"]),
                                       r.randint(1, 9)))
        if r.random() < 0.02:
            self.w("cn$" + r.choice(FONTS).replace(" ", "\u3000"))
        if r.random() < 0.05:
            self.w("cc%d" % r.randint(0, 8))
        kw = r.choice(["ch"] * 8 + ["cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"])
        self.w("%s %s 1 0 \"%s" % (kw, self.pt(), self.text()))
        return 1

    def point(self):
        r = self.r
        if r.random() < 0.2:
            self.w("pn%d" % r.randint(1, 9))
        self.w("pt " + self.pt())
        return 1

    def mark(self):
        r = self.r
        self.w("pt %s 1 %s %d" % (self.pt(), self.ang(), r.randint(1, 16)))
        return 1

    def dimension(self):  # msg, measure line, text
        r = self.r
        self.w("msg")
        self.w(" " + self.pt() + " " + self.pt())
        self.w("cs %s 1 0 \"%d" % (self.pt(), r.randint(100, 99999)))
        return 1

    def block(self):
        r = self.r
        self.w("BL %s %s" % (self.pt(), r.choice(WORDS) + str(r.randint(1, 9))))
        return 1

    def solid(self):
        r = self.r
        if r.random() < 0.3:
            self.w("lc10 %d" % r.randint(0, 16777215))
        s = r.random()
        if s < 0.3:
            self.w("sl " + self.pt() + " " + self.pt())
        elif s < 0.5:
            self.w("sl " + " ".join(self.pt() for _ in range(3)))
        elif s < 0.8:
            self.w("sl " + " ".join(self.pt() for _ in range(4)))
        else:
            kw = r.choice(["sc", "se", "so", "sg"])
            last = str(r.randint(0, 3)) if kw in ("sc", "se") else self.num(1, 100)
            self.w("%s %s %s 1 0 %s %s %s" % (kw, self.pt(), self.num(100, 5000), self.ang(),
                                              self.ang(), last))
        self.w("lc%d" % r.randint(1, 9))
        return 1

    def run(self, entities):
        self.header()
        n = 0
        while n < entities:
            self.attributes()
            n += self.entity(entities - n)
        return n


# Words of the texts on a drawing from the field, on top of WORDS: room
# names with their sizes, finishes, notes.
FIELD_WORDS = ["洋室（６帖）", "和室（８畳）", "主寝室", "子供室", "ホール", "ポーチ", "駐車場",
               "ｸﾛｰｾﾞｯﾄ", "ウォークインクローゼット", "ユニットバス", "洗面脱衣室", "キッチン",
               "W2550×D650", "既存", "撤去", "新設", "仕上：", "クロス貼り", "フローリング張り",
               "石膏ボード", "t=12.5", "＠455", "GL±0", "断熱材", "防水", "鉄筋コンクリート造",
               "木造２階建", "延床面積", "123.45㎡", "（参考）", "※印は別途工事", "ＦＩＸ",
               "換気扇", "分電盤", "コンセント", "スイッチ", "φ100", "勾配1/100", "見切り"]


class FieldGen(Gen):
    """The field mix (see the top of the file): same line kinds, other shares."""

    def num(self, lo=-20000.0, hi=20000.0):
        return "%.15g" % self.r.uniform(lo, hi)

    def attributes(self):
        r = self.r
        if r.random() < 0.1:
            self.w("lg%X" % r.randrange(16))
        if r.random() < 0.4:
            self.w("ly%X" % r.randrange(16))
        if r.random() < 0.4:
            self.w("lc%d" % (r.randint(101, 356) if r.random() < 0.15 else r.randint(1, 9)))
        if r.random() < 0.25:
            self.w("lt%d" % (r.randint(31, 62) if r.random() < 0.1 else r.randint(1, 9)))
        if r.random() < 0.25:
            self.w("lw%d" % r.choice([0, 1, 13, 18, 25, 35, 50, 70, 100]))
        if r.random() < 0.02:
            self.w("z%d" % r.randint(1, 5))
        if r.random() < 0.005:
            self.w("hhp%d" % r.randint(1, 2))

    def text(self):
        r = self.r
        words = [r.choice(FIELD_WORDS if r.random() < 0.6 else WORDS)
                 for _ in range(r.randint(2, 6))]
        return "".join(words) + (str(r.randint(1, 999)) if r.random() < 0.3 else "")

    def text_entity(self):
        r = self.r
        if r.random() < 0.3:
            self.w("cn%d" % r.randint(1, 10))
        if r.random() < 0.05:
            self.w("cn$" + r.choice(FONTS).replace(" ", "\u3000"))
        if r.random() < 0.2:
            self.w("cc%d" % r.randint(0, 8))
        kw = r.choice(["ch"] * 8 + ["cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"])
        self.w("%s %s 1 0 \"%s" % (kw, self.pt(), self.text()))
        return 1

    def entity(self, room):
        k = self.r.random()
        if k < 0.30:
            return self.line()
        if k < 0.38 and room >= 2:
            return self.polyline(room)
        if k < 0.42:
            return self.circle()
        if k < 0.46:
            return self.arc()
        if k < 0.78:
            return self.text_entity()
        if k < 0.80:
            return self.point()
        if k < 0.81:
            return self.mark()
        if k < 0.90:
            return self.dimension()
        if k < 0.93:
            return self.block()
        return self.solid()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--entities", type=int, required=True)
    ap.add_argument("--encoding", choices=["utf8", "cp932"], required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--seed", type=int, default=481)
    ap.add_argument("--mix", choices=["plain", "field"], default="plain")
    a = ap.parse_args()
    g = (FieldGen if a.mix == "field" else Gen)(a.seed)
    g.run(a.entities)
    text = "\r\n".join(g.out) + "\r\n"
    with open(a.out, "wb") as f:
        if a.encoding == "utf8":
            f.write(b"\xef\xbb\xbf" + text.encode("utf-8"))
        else:
            f.write(text.encode("cp932"))


if __name__ == "__main__":
    main()
