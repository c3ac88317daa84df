#!/usr/bin/env python3
"""Writes sample.txt: a small drawing as Jw_cad hands it to an external
transformation (code page 932, CR LF, no byte-order mark)."""
import os

LINES = r"""
file=C:\jww\住宅\1階平面図.jww
hk 0
hs 100 100 50 50 1 1 1 1 1 1 1 1 1 1 1 1
hzs 594 420
hcw 2 2.5 3 4 5 6 7 8 9 10
hch 2 2.5 3 4 5 6 7 8 9 10
hcd 0 0 0.5 0.5 1 1 1 1 1 1
hcc 1 2 2 3 3 4 5 6 7 8
hn -1000 -1000 12000 9000
hp1 0 0
hp2ln 9100 0
lg0 2
lgn1階平面図
ly0 2
lyn通り芯
lc6
lt5
lw0
-500 0 9600 0
-500 7280 9600 7280
0 -500 0 7780
9100 -500 9100 7780
ly1 2
lyn壁
lc2
lt1
lw50
pl
0 0 9100 0
9100 0 9100 7280
9100 7280 0 7280
0 7280 0 0
#
hhp2ln
3640 0 3640 7280
lc10 12632256
sl 0 0 150 0 150 150 0 150
sl 3640 0 3790 0 3790 150
sl 9100 0 9100 0 8950 150 8950 150
ly2 2
lyn建具
lc3
lw0
ci 910 0 910 0 90 1 0
ci 5460 7280 455 180 270 1 0
z1
1820 0 2730 0
BL 4550 3640 "ドアA
BL 6370 3640 "ドアA
ly3 2
lyn設備
lc5
lt2
ci 8190 6370 300
ci 8190 6370 150
ci 1365 6370 400 0 360 0.5 30
pn3
pt 8190 6370
pt 8190 910 1 0 4
lc101
sc 1365 6370 200 1 0 0 360 0
se 1365 6370 260 1 0 0 360 0
so 8190 6370 280 1 0 0 360 200
sg 8190 6370 120 1 0 0 360 60
ly4 2
lyn寸法
lc1
lt1
cn2
msg
0 -1000 9100 -1000
cs 4550 -950 1 0 "9100
msg
-1000 0 -1000 7280
cs -1050 3640 0 1 "7280
ly5 2
lyn文字
cn5
ch 3000 3500 1 0 "リビング・ダイニング
cn3
ch 6500 5500 1 0 "洋室（６畳）
cn0 2.5 2.5 0.5 4
ch 6500 2000 1 0 "キッチン 収納
lg1 1
lgn立面図
lyA 1
lynGL
lc7
lt31
lw100
-500 0 9600 0
lc9
lt9
0 0 0 6500
9100 0 9100 6500
0 6500 4550 8000
4550 8000 9100 6500
sl 4550 8000 4700 8000 4700 7900 4550 7900
lg2
lgn外構
ly0
lyn植栽
lc4
lt1
lw0
ci -600 -600 300
ci 9700 -600 300
pt -600 -600
""".strip().splitlines()

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "sample.txt"), "wb") as f:
    f.write(("\r\n".join(LINES) + "\r\n").encode("cp932"))
