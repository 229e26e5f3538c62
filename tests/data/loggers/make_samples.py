#!/usr/bin/env python3
"""Writes the logger samples of this folder: one morning in a classroom, the same readings in
each logger's own format, so that every format must give the same answers.

07:00-08:30 the room stands empty at the outdoor level; 08:30-10:45 a lesson (25 occupants,
12 L/h each, 180 m³, 2.5 air changes per hour with the door opening); from 10:45 the room is
empty and closed (0.6 air changes per hour) until 17:00. Readings every 2 minutes from the
continuous model, with a sensor's noise of 8 ppm, rounded to whole ppm. The logger was off from
12:00 to 12:14, and wrote the reading of 09:30:38 twice.

Run from anywhere: python3 make_samples.py (Python's own seeded generator: the files are
kept, not remade by the build).
"""
import math
import os
import random

OUTDOOR = 420.0
GENERATION = 25 * 12 * 1000 / 180  # ppm per hour
LESSON_RATE = 2.5
EMPTY_RATE = 0.6
LESSON_START = 1.5  # hours after 07:00
LESSON_END = 3.75


def level(hours):
    if hours < LESSON_START:
        return OUTDOOR
    if hours <= LESSON_END:
        t = hours - LESSON_START
        return OUTDOOR + GENERATION / LESSON_RATE * -math.expm1(-LESSON_RATE * t)
    peak = level(LESSON_END)
    return OUTDOOR + (peak - OUTDOOR) * math.exp(-EMPTY_RATE * (hours - LESSON_END))


def readings():
    rng = random.Random(2025)
    rows = []
    for k in range(0, 10 * 30 + 1):
        seconds = 38 + k * 120  # the logger's clock started at 07:00:38
        hours = seconds / 3600
        if 5 * 3600 <= seconds < 5 * 3600 + 14 * 60:
            continue
        co2 = round(level(hours) + rng.gauss(0, 8))
        temperature = 22.0 + 1.8 * min(1.0, max(0.0, (hours - 1.5) / 2)) + rng.gauss(0, 0.1)
        humidity = 48 + round(6 * min(1.0, max(0.0, (hours - 1.5) / 2)) + rng.gauss(0, 0.5))
        pressure = 1003.0 + rng.gauss(0, 0.2)
        rows.append((seconds, co2, temperature, humidity, pressure))
        if seconds == 2 * 3600 + 30 * 60 + 38:  # 09:30:38 written twice
            rows.append(rows[-1])
    return rows


def clock(seconds):
    h, rest = divmod(7 * 3600 + seconds, 3600)
    return h, rest // 60, rest % 60


def comma(value, digits=1):
    return f"{value:.{digits}f}".replace(".", ",")


def write(name, text, encoding="utf-8"):
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, name), "w", encoding=encoding, newline="") as f:
        f.write(text)


def main():
    rows = readings()
    lines = ["Time(dd/mm/yyyy),Carbon dioxide(ppm),Temperature(°C),Relative humidity(%),"
             "Atmospheric pressure(hPa)\r\n"]
    for s, co2, t, rh, p in rows:
        h, m, sec = clock(s)
        lines.append(f'18/03/2025 {h}:{m:02}:{sec:02},"{co2}","{comma(t)}","{rh}","{comma(p)}"\r\n')
    write("aranet.csv", "".join(lines))
    write("aranet-windows-1252.csv", "".join(lines), encoding="cp1252")

    lines = ["Time(MM/DD/YYYY h:mm:ss A),Carbon dioxide(ppm),Temperature(°F),"
             "Relative humidity(%),Atmospheric pressure(hPa)\r\n"]
    for s, co2, t, rh, p in rows:
        h, m, sec = clock(s)
        twelve = h % 12 or 12
        half = "AM" if h < 12 else "PM"
        lines.append(f'03/18/2025 {twelve}:{m:02}:{sec:02} {half},"{co2}","{t * 9 / 5 + 32:.1f}",'
                     f'"{rh}","{p:.1f}"\r\n')
    write("aranet-us.csv", "".join(lines))

    lines = ["date,co2,temperature,humidity,pressure,battery\n"]
    for s, co2, t, rh, p in rows:
        h, m, sec = clock(s)
        lines.append(f"2025-03-18 {h:02}:{m:02}:{sec:02},{co2},{t:.2f},{rh},{p:.1f},87\n")
    write("aranetctl.csv", "".join(lines))

    # Inkbird's app writes the newest reading first.
    lines = ["Time\tCo2\tUnit\n"]
    for s, co2, t, rh, p in reversed(rows):
        h, m, sec = clock(s)
        lines.append(f"2025/03/18 {h:02}:{m:02}:{sec:02}\t{co2}\tppm\n")
    write("inkbird.txt", "".join(lines))

    lines = ["time; co2; temperature; humidity\n"]
    for s, co2, t, rh, p in rows:
        h, m, sec = clock(s)
        lines.append(f"2025-03-18 {h:02}:{m:02}:{sec:02}; {co2}; {comma(t, 2)}; {comma(rh + 0.0)}\n")
    write("scd41.csv", "".join(lines))

    lines = ["timestamp,pm02,rco2,atmp,rhum\n"]
    for s, co2, t, rh, p in rows:
        h, m, sec = clock(s)
        lines.append(f"2025-03-18T{h:02}:{m:02}:{sec:02}Z,3,{co2},{t:.2f},{rh}\n")
    write("airgradient.csv", "".join(lines))

    lines = ["Location ID,Location Name,Date,co2_ppm,temperature_c,humidity_pct\n"]
    for s, co2, t, rh, p in rows:
        h, m, sec = clock(s)
        lines.append(f'4021,"Sala 12, bloco B",2025-03-18T{h:02}:{m:02}:{sec:02}.000Z,{co2},'
                     f"{t:.1f},{rh}\n")
    write("airgradient-export.csv", "".join(lines))
    # HOBOware's export: a title line, an index column, the clock's offset in the time's
    # header, units and serial numbers in the others', two-digit years with AM/PM, and an
    # event column that holds "Logged" on the last row.
    serial = "(LGR S/N: 21061234, SEN S/N: 21061234)"
    lines = ['"Plot Title: Sala 12"\n',
             f'"#","Date Time, GMT-03:00","CO2, ppm {serial}","Temp, °C {serial}",'
             '"End Of File (LGR S/N: 21061234)"\n']
    for i, (s, co2, t, rh, p) in enumerate(rows):
        h, m, sec = clock(s)
        twelve = h % 12 or 12
        half = "AM" if h < 12 else "PM"
        end = "Logged" if i == len(rows) - 1 else ""
        lines.append(f"{i + 1},03/18/25 {twelve:02}:{m:02}:{sec:02} {half},{co2},{t:.3f},{end}\n")
    write("hobo.csv", "".join(lines))
    # A Brazilian spreadsheet's: the date and the time of day in two columns.
    lines = ["Data;Hora;CO2 (ppm);Temperatura (°C)\r\n"]
    for s, co2, t, rh, p in rows:
        h, m, sec = clock(s)
        lines.append(f"18/03/2025;{h:02}:{m:02}:{sec:02};{co2};{comma(t)}\r\n")
    write("data-hora.csv", "".join(lines))


main()
