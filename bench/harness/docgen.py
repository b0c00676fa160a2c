"""The benchmark documents. The usual one: a mail program's configuration
file in code page 866 with CR LF line ends, Russian comments and about fifty
sections, 131 072 bytes (the most the editor once accepted). The large one
(generate_large): a configuration of 20 MiB and 400 000 lines in UTF-8 with
LF ends, as a Unix machine keeps it, Latin settings with Russian comments,
a section every thousand lines and now and then a line of thousands of
columns.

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


LARGE_SIZE = 20 * 1024 * 1024
LARGE_LINES = 400000


def _fit(text, width):
    """text cut or padded with dots to exactly width bytes of UTF-8."""
    data = text.encode("utf-8")[:width].decode("utf-8", "ignore")
    return data + "." * (width - len(data.encode("utf-8")))


def generate_large(seed=2020, size=LARGE_SIZE, count=LARGE_LINES):
    """Returns (bytes, target): exactly size bytes in exactly count lines,
    target the 1-based number of the line that holds SEARCH_WORD. Each line's
    length is steered so that the lines left share the bytes left."""
    rng = random.Random(seed)
    tail = ["Watchdog = 1 ; %s: последняя проверка" % SEARCH_WORD, "",
            "=== End ==="]
    tail_bytes = sum(len(l.encode("utf-8")) + 1 for l in tail)
    body = count - len(tail)
    out = []
    total = 0
    serial = 1
    for i in range(body):
        left = size - tail_bytes - total  # for the body lines left, LF each
        average = left / (body - i) - 1
        if i == body - 1:
            line = _fit("; " + "заполнение " * (int(average) // 10 + 1), left - 1)
        elif i == 0:
            line = "; Mail program configuration: large benchmark document"
        elif i % 1000 == 1:
            line = "=== %s %d ===" % (rng.choice(SECTIONS), i // 1000 + 1)
        elif rng.random() < 0.002 and i < body - 10000:
            # A long line: a list of links on one line.
            width = rng.randrange(1000, 6000)
            links = " ".join("2:%d/%d" % (rng.randrange(450, 5099), n)
                             for n in range(width // 10 + 1))
            line = _fit("Links = " + links, width)
        else:
            roll = rng.random()
            key = rng.choice(KEYS)
            # (the last lines steer closely, so that they come out even)
            jitter = 20 if i < body - 1000 else 0
            width = max(8, int(average + rng.uniform(-jitter, jitter)))
            if roll < 0.15:
                line = _fit("; " + rng.choice(COMMENTS) + " " * 80, width)
            elif roll < 0.20 and jitter:
                line = ""
            else:
                text = "%s%d = %s  ; %s" % (key, serial, _value(rng, key, serial),
                                           " ".join(rng.sample(COMMENTS, 3)))
                line = _fit(text, width)
                if jitter:
                    line = line.rstrip(" ")
                serial += 1
        out.append(line)
        total += len(line.encode("utf-8")) + 1
    target = len(out) + 1
    out += tail
    data = "".join(l + "\n" for l in out).encode("utf-8")
    assert len(data) == size, len(data)
    assert data.count(b"\n") == count
    assert data.lower().count(SEARCH_WORD.lower().encode()) == 1
    return data, target


def write_large(path, seed=2020):
    data, target = generate_large(seed)
    with open(path, "wb") as f:
        f.write(data)
    return target


if __name__ == "__main__":
    import sys

    args = sys.argv[1:]
    if args[:1] == ["--large"]:
        out = args[1] if len(args) > 1 else "large.cfg"
        target = write_large(out)
        print("%s: %d bytes, %d lines, word %r on line %d"
              % (out, LARGE_SIZE, LARGE_LINES, SEARCH_WORD, target))
    else:
        out = args[0] if args else "korvel.cfg"
        lines, target = write(out)
        print("%s: %d bytes, %d lines, %d sections, word %r on line %d"
              % (out, SIZE, len(lines), len(SECTIONS), SEARCH_WORD, target))
