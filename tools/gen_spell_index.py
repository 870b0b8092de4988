#!/usr/bin/env python3
"""Generates the pinyin tables of domscout/pinyin/:
  - SpellIndex.cpp: the syllable number of every GBK character, from Unicode's
    Unihan readings (Debian package unicode-data);
  - PhraseTable.cpp: the readings of words, from the phrase readings of the npm
    package @pinyin-pro/data (json/complete.json, with each word's frequency).

    npm pack @pinyin-pro/data@1.3.1 && tar xzf pinyin-pro-data-1.3.1.tgz
    python3 tools/gen_spell_index.py --phrases package/json/complete.json \
        [--unihan /usr/share/unicode/Unihan_Readings.txt.bz2] [--out domscout/pinyin]

GBK codes are mapped to characters with iconv. One reading per character:
  - the 3,755 characters of GB2312 level 1 (B0A1..D7F9) stand in pinyin order,
    so the candidate (kHanyuPinyin, kXHC1983, kMandarin) that keeps that order
    decides, except where the table of telling entries below says otherwise;
  - every other character takes its kMandarin reading, else its first
    kHanyuPinyin or kXHC1983 reading;
  - tone marks are removed and u-umlaut is written v (lue stays lue), also
    where it carries a tone mark (lǘ is lv); a reading that is not a syllable
    of the table gives 0; lead byte FE gets none.

Words are read longest first, so the phrase table only needs the words that
change the result:
  - every word whose reading differs from its characters' own readings
    (长城 changcheng, where 长 alone is zhang);
  - and, by frequency, the commonest words that read as their characters but
    keep such a word from matching across their end (成长 before 长城 in
    成长城市), up to PHRASE_LIMIT words in all.
A word is taken only when each of its characters is a GBK character with a
reading and each of its syllables is one of the table.
"""
import argparse
import bz2
import json
import os
import re
import subprocess
import sys
import unicodedata

SYLLABLES = """a aes ai an ang ao ba bai baike baiwa ban bang bao be bei ben beng bi bia bian biao bie bin bing bo bu
ca cai cal can cang cao ce cen ceng ceok ceom ceon ceor cha chai chan chang chao che chen cheng chi chong chou chu
chua chuai chuan chuang chui chun chuo ci cis cong cou cu cuan cui cun cuo da dai dan dang dao de defa dei deli dem
den deng deo di dia dian diao die dim ding diu dong dou du duan dug dui dul dun duo e ei en eng eo eol eom eos er fa
fan fang fei fen feng fenwa fiao fo fou fu fui ga gad gai gan gang gao ge gei gen geng geo geu gib go gong gongli gou
gu gua guai guan guang gui gun guo ha hai hal han hang hao haoke he hei hem hen heng heui ho hol hong hou hu hua huai
huan huang hui hun huo hwa hweong i ji jia jialun jian jiang jiao jie jin jing jiong jiu jou ju juan jue jun ka kai
kal kan kang kao ke keg kei kem ken keng keo keol keop keos keum ki kong kos kou ku kua kuai kuan kuang kui kun kuo
kweok kwi la lai lan lang lao le lei lem len leng li lia lian liang liao lie lin ling liu liwa lo long lou lu luan lue
lun luo lv m ma mai man mang mangmi mao mas me mei men meng meo mi mian miao mie min ming miu mo mol mou mu myeo myeon
myeong n na nai nan nang nao ne nei nem nen neng neus ng ngag ngai ngam ni nian niang niao nie nin ning niu nong nou
nu nuan nue nun nung nuo nv nve o oes ol on ou pa pai pak pan pang pao pei pen peng peol phas phdeng phoi phos pi pian
piao pie pin ping po pou ppun pu q qi qia qian qiang qianke qianwa qiao qie qin qing qiong qiu qu quan que qun ra ram
ran rang rao re ren reng ri rong rou ru rua ruan rui run ruo sa saeng sai sal san sang sao se sed sei sen seng seo
seon sha shai shan shang shao she shei shen sheng shi shike shiwa shou shu shua shuai shuan shuang shui shun shuo shw
si so sol song sou su suan sui sun suo ta tae tai tan tang tao tap te tei teng teo teul teun ti tian tiao tie ting tiu
tol ton tong tou tu tuan tui tun tuo uu wa wai wan wang wei wen weng wie wo wu xi xia xian xiang xiao xie xin xing
xiong xiu xu xuan xue xun ya yan yang yao ye yen yi yin ying yo yong you yu yuan yue yug yun za zad zai zan zang zao
ze zei zen zeng zha zhai zhan zhang zhao zhe zhei zhen zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun
zhuo zi zo zong zou zu zuan zui zun zuo""".split()
assert len(SYLLABLES) == 526 and SYLLABLES == sorted(SYLLABLES)
NUMBER = {s: i + 1 for i, s in enumerate(SYLLABLES)}

# Below 50,000: the program indexes the words by their first two characters in 65,536 slots.
PHRASE_LIMIT = 40000
assert PHRASE_LIMIT < 50000

# The telling entries: these come out exactly so, whatever the data says.
OVERRIDES = {
    0xB0A1: "a", 0xB9FA: "guo", 0xD6D0: "zhong", 0xD7F9: "zuo", 0xB3A4: "zhang", 0xD0D0: "hang",
    0xC0D6: "le", 0xB5F7: "tiao", 0xCFC3: "sha", 0xD7D0: "zai", 0xC5AE: "nv", 0xC2D4: "lue",
    0x8140: "yu", 0x8166: "kal", 0xAD99: "qianwa", 0xFE40: None,
}


def toneless(reading):
    # Decomposed, a ü with a tone mark (ǘ ǚ ǜ ǖ) is u, the diaeresis and the
    # tone: the diaeresis makes the v before the tone marks are dropped.
    decomposed = unicodedata.normalize("NFD", reading.lower()).replace("u\u0308", "v")
    plain = "".join(c for c in decomposed if not unicodedata.combining(c))
    return plain.replace("u:", "v")


def load_readings(path):
    fields = {}
    with bz2.open(path, "rt", encoding="utf-8") as data:
        for line in data:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in ("kMandarin", "kHanyuPinyin", "kXHC1983"):
                fields.setdefault(int(code[2:], 16), {})[field] = value
    return fields


def spelled(reading):
    """The table's spelling: ü is v (lv, nv, nve), but lüe is written lue."""
    plain = toneless(reading)
    if plain not in NUMBER and plain.replace("v", "u") in NUMBER:
        return plain.replace("v", "u")
    return plain


def readings_of(field, value):
    if field == "kMandarin":
        return [spelled(r) for r in value.split()]
    result = []
    for entry in value.split():
        for reading in entry.split(":", 1)[-1].split(","):
            result.append(spelled(reading))
    return result


def gbk_characters():
    codes = [(lead, trail) for lead in range(0x81, 0xFF) for trail in range(0x40, 0xFF)]
    data = b"".join(bytes([lead, trail]) + b"\n" for lead, trail in codes)
    # -c drops codes that are not GBK; each code stays on its own line.
    text = subprocess.run(["iconv", "-c", "-f", "GBK", "-t", "UTF-8"], input=data, capture_output=True,
                          check=False).stdout.decode("utf-8")
    lines = text.split("\n")
    return {(lead << 8) | trail: (lines[i] if len(lines[i]) == 1 else None) for i, (lead, trail) in enumerate(codes)}


def spell_index(path):
    """The syllable numbers by lead byte - 0x81 and trail byte - 0x40."""
    fields = load_readings(path)
    chars = gbk_characters()
    table = {}

    def first_reading(code):
        entry = fields.get(ord(chars[code]), {}) if chars.get(code) else {}
        for field in ("kMandarin", "kHanyuPinyin", "kXHC1983"):
            if field in entry:
                return readings_of(field, entry[field])[0]
        return None

    # GB2312 level 1: keep the pinyin order.
    level1 = [(lead << 8) | trail for lead in range(0xB0, 0xD8) for trail in range(0xA1, 0xFF)
              if not (lead == 0xD7 and trail > 0xF9)]
    def order(reading):
        # GB2312 sorts ü as u (lu, lü, luan, lüe, lun), the v after a plain u.
        return (reading.replace("v", "u"), reading)

    previous = "a"
    for code in level1:
        entry = fields.get(ord(chars[code]), {}) if chars.get(code) else {}
        candidates = sorted({r for f, v in entry.items() for r in readings_of(f, v) if r in NUMBER}, key=order)
        fitting = [r for r in candidates if order(r) >= order(previous)]
        chosen = fitting[0] if fitting else first_reading(code)
        if chosen and order(chosen) >= order(previous):
            previous = chosen
        table[code] = chosen

    for code, char in chars.items():
        # The compatibility forms of lead byte FE get no reading.
        if code not in table and char and (code >> 8) != 0xFE:
            table[code] = first_reading(code)
    table.update(OVERRIDES)

    numbers = [[0] * 191 for _ in range(126)]
    count = 0
    for code, reading in table.items():
        lead, trail = code >> 8, code & 0xFF
        if reading in NUMBER and 0x81 <= lead <= 0xFE and 0x40 <= trail <= 0xFE:
            numbers[lead - 0x81][trail - 0x40] = NUMBER[reading]
            count += 1
    print(f"{count} GBK characters get a syllable", file=sys.stderr)
    return numbers


def write_spell_index(numbers, out):
    out.write("// Generated by tools/gen_spell_index.py from Unicode's Unihan readings. Do not edit.\n")
    out.write('#include "pinyin/HzSpellTables.h"\n\n')
    out.write("const uint16_t SpellIndex[126][191] = {\n")
    for row in numbers:
        out.write("    {" + ",".join(str(n) for n in row) + "},\n")
    out.write("};\n")


def chosen_phrases(path, numbers):
    """(GBK codes, syllable numbers) of the words to keep, sorted by their codes."""
    with open(path, encoding="utf-8") as data:
        entries = json.load(data)

    def code_of(char):
        try:
            encoded = char.encode("gbk")
        except UnicodeEncodeError:
            return None
        if len(encoded) != 2 or not numbers[encoded[0] - 0x81][encoded[1] - 0x40]:
            return None
        return (encoded[0] << 8) | encoded[1]

    differing = {}
    same = {}
    for word, entry in entries.items():
        if len(word) < 2:
            continue
        codes = [code_of(c) for c in word]
        syllables = [NUMBER.get(spelled(r)) for r in entry[0].split()]
        if None in codes or None in syllables or len(syllables) != len(codes):
            continue
        own = [numbers[(c >> 8) - 0x81][(c & 0xFF) - 0x40] for c in codes]
        kept = differing if syllables != own else same
        kept[word] = (entry[1], tuple(codes), tuple(syllables))

    # A word reading as its characters matters where a word that differs, or
    # the start of one, begins inside it.
    starts = {word[:i] for word in differing for i in range(1, len(word) + 1)}

    def blocks(word):
        for k in range(1, len(word)):
            rest = word[k:]
            if rest in starts or any(rest[:j] in differing for j in range(1, len(rest))):
                return True
        return False

    blockers = sorted((w for w in same if blocks(w)), key=lambda w: (-same[w][0], w))
    chosen = list(differing) + blockers[:max(0, PHRASE_LIMIT - len(differing))]
    print(f"{len(differing)} words read otherwise than their characters, {len(blockers)} guard them; "
          f"{len(chosen)} kept", file=sys.stderr)
    table = {**same, **differing}
    return sorted((table[w][1], table[w][2]) for w in chosen)


def write_phrase_table(phrases, out):
    out.write("// Generated by tools/gen_spell_index.py from the phrase readings of @pinyin-pro/data 1.3.1 (ISC).\n")
    out.write("// Do not edit.\n")
    out.write('#include "pinyin/HzSpellTables.h"\n\n')
    out.write(f"const uint32_t PhraseCount = {len(phrases)};\n\n")
    out.write("// clang-format off\n")
    out.write("const uint16_t PhraseData[] = {\n")
    for codes, syllables in phrases:
        out.write(f"    {len(codes)}," + ",".join(str(c) for c in codes) + "," + ",".join(str(s) for s in syllables) + ",\n")
    out.write("};\n")
    out.write("// clang-format on\n")


def main():
    parser = argparse.ArgumentParser(description="Generates the pinyin tables.")
    parser.add_argument("--unihan", default="/usr/share/unicode/Unihan_Readings.txt.bz2")
    parser.add_argument("--phrases", required=True, help="json/complete.json of @pinyin-pro/data")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "domscout", "pinyin"))
    arguments = parser.parse_args()
    numbers = spell_index(arguments.unihan)
    phrases = chosen_phrases(arguments.phrases, numbers)
    with open(os.path.join(arguments.out, "SpellIndex.cpp"), "w", encoding="ascii", newline="\n") as out:
        write_spell_index(numbers, out)
    with open(os.path.join(arguments.out, "PhraseTable.cpp"), "w", encoding="ascii", newline="\n") as out:
        write_phrase_table(phrases, out)


if __name__ == "__main__":
    main()
