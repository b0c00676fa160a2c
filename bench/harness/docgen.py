"""The benchmark document: a mail program's configuration file in code page
866 with CR LF line ends, Russian comments and about fifty sections, exactly
as large as the editor accepts (131 072 bytes).

Every setting line carries a serial number, so that most lines are unique and
a screen row can be traced back to the line it shows. One line near the end
holds the search word, which occurs nowhere else.
"""

import random

SIZE = 131072
SEARCH_WORD = "Sentinel"
FIRST_LINE = "; Mail program configuration: benchmark document, 128 KiB"
MAX_WIDTH = 76

SECTIONS = [
    "System", "Addresses", "Paths", "Modem", "Dialing", "Events", "Areas",
    "Routing", "Packer", "Tosser", "Nodelist", "Security", "Passwords",
    "Logging", "Statistics", "Outbound", "Inbound", "File boxes", "Robots",
    "Echomail", "Netmail", "Links", "Groups", "Limits", "Schedule",
    "Terminal", "Colours", "Keyboard", "Screen", "Sounds", "Archivers",
    "Translation", "Origin", "Tear line", "Templates", "Aliases",
    "Forwarding", "Carbon copy", "Bad mail", "Dupes", "Purge", "Export",
    "Import", "Hooks", "Timeouts", "Protocols", "Compression", "Charset",
    "Macros", "Debug",
]

KEYS = [
    "Address", "Path", "Inbound", "Outbound", "Timeout", "Retries", "Speed",
    "Init", "Dial", "Hangup", "Password", "Log", "LogLevel", "Area", "Link",
    "Route", "Pack", "Unpack", "Limit", "Schedule", "Colour", "Origin",
    "Template", "Alias", "Forward", "Purge", "Keep", "Hook", "Protocol",
    "Charset", "Macro", "Flags",
]

COMMENTS = [
    "адрес узла для исходящей почты",
    "каталог входящих пакетов",
    "время ожидания ответа, секунды",
    "число повторных попыток дозвона",
    "скорость порта модема",
    "строка инициализации модема",
    "пароль сессии с узлом связи",
    "уровень подробности журнала",
    "эхоконференция и её владелец",
    "маршрут почты по умолчанию",
    "архиватор для упаковки почты",
    "ограничение размера пакета, килобайты",
    "расписание сеансов связи",
    "цвет окна редактора",
    "строка происхождения письма",
    "шаблон ответа на письмо",
    "пересылка почты на другой адрес",
    "срок хранения писем, дни",
    "внешняя программа после приёма",
    "протокол передачи файлов",
    "кодировка текста писем",
    "Не изменяйте без необходимости!",
    "Значение по умолчанию подходит большинству",
]


def _value(rng, key, serial):
    if key in ("Address", "Link", "Route", "Forward", "Alias"):
        return "2:%d/%04d.%d" % (rng.randrange(450, 5099), serial, rng.randrange(10))
    if key in ("Path", "Inbound", "Outbound", "Log", "Hook"):
        return "C:\\MAIL\\%s\\%04d" % (rng.choice(["IN", "OUT", "LOG", "TMP", "BIN"]), serial)
    if key in ("Password", "Macro", "Template", "Origin"):
        return "%s%04d" % (rng.choice(["Alpha", "Bravo", "Delta", "Kilo", "Tango"]), serial)
    return "%d%04d" % (rng.randrange(1, 9), serial)


# The first lines after the header all have one shape (a setting and a
# comment of fixed lengths), so that whichever of them an editor scrolls or
# pages into view, the figures compare like with like.
UNIFORM_LINES = 160
UNIFORM_COMMENT = 34


def _uniform(rng, serial):
    comment = rng.choice(COMMENTS)[:UNIFORM_COMMENT].ljust(UNIFORM_COMMENT, ".")
    return "Key%04d = %05d  ; %s" % (serial, rng.randrange(10000, 99999), comment)


def generate(seed=866):
    """Returns (bytes, lines, target), lines as text without line ends and
    target the 1-based number of the line that holds SEARCH_WORD."""
    rng = random.Random(seed)
    lines = [FIRST_LINE, "; Сгенерировано для измерений редактора.",
             "; Каждая строка настройки имеет свой номер.", ""]
    serial = 1
    tail_budget = 400  # room for the last section and the end marker
    size = lambda: sum(len(l.encode("cp866")) + 2 for l in lines)
    per_section = (SIZE - tail_budget) // len(SECTIONS)
    for s, name in enumerate(SECTIONS):
        lines.append("=== %s ===" % name)
        lines.append("; " + rng.choice(COMMENTS).capitalize())
        goal = min(per_section * (s + 1), SIZE - tail_budget)
        while s == 0 and len(lines) < UNIFORM_LINES:
            lines.append(_uniform(rng, serial))
            serial += 1
        while size() < goal:
            roll = rng.random()
            key = rng.choice(KEYS)
            if roll < 0.15:
                lines.append("; " + rng.choice(COMMENTS))
            elif roll < 0.20:
                lines.append("")
            else:
                text = "%s = %s" % (key, _value(rng, key, serial))
                if roll < 0.70:
                    text += "  ; " + rng.choice(COMMENTS)
                lines.append(text[:MAX_WIDTH])
                serial += 1
        lines.append("")
    target_text = "Watchdog = 1 ; %s: последняя проверка" % SEARCH_WORD
    tail = [target_text, "", "=== End ==="]
    # Fill the rest with comment lines so that the file has exactly SIZE bytes.
    rest = SIZE - size() - sum(len(l.encode("cp866")) + 2 for l in tail)
    while rest > 0:
        take = min(MAX_WIDTH + 2, rest)
        if rest - take in (1, 2):  # a line needs at least its CR LF
            take -= 3
        body = take - 2
        filler = ("; " + "заполнение " * 8)[:body] if body > 2 else ";" * body
        lines.append(filler.rstrip() + "." * (body - len(filler.rstrip())))
        rest -= take
    target = len(lines) + 1
    lines += tail
    data = b"".join(l.encode("cp866") + b"\r\n" for l in lines)
    assert len(data) == SIZE, len(data)
    assert data.lower().count(SEARCH_WORD.lower().encode()) == 1
    return data, lines, target


def write(path, seed=866):
    data, lines, target = generate(seed)
    with open(path, "wb") as f:
        f.write(data)
    return lines, target


if __name__ == "__main__":
    import sys

    out = sys.argv[1] if len(sys.argv) > 1 else "korvel.cfg"
    lines, target = write(out)
    print("%s: %d bytes, %d lines, %d sections, word %r on line %d"
          % (out, SIZE, len(lines), len(SECTIONS), SEARCH_WORD, target))
