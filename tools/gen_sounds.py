#!/usr/bin/env python3
"""Generate every sound effect and the music loop for Wrenchy.

Everything is synthesised here from oscillators, noise, envelopes and
filters, so the WAVs can always be rebuilt and tweaked from this file:

    python3 tools/gen_sounds.py            # writes assets/sounds/*.wav
    python3 tools/gen_sounds.py --out DIR

Only the standard library is used. Random sources use fixed seeds, so
running it twice gives byte-identical files.

Output: 16-bit mono PCM at 22050 Hz, peaks normalised to about -1 dBFS.
Looping sounds (rub, air pump, welder, engine, music) are rendered into a circular
buffer: tails that run past the end wrap around to the start, and filters
are run round the loop twice so their state matches at the seam.
"""

import argparse
import array
import math
import os
import random
import sys
import wave

SR = 22050
TWO_PI = 2.0 * math.pi
PEAK = 10.0 ** (-1.0 / 20.0)  # -1 dBFS
NYQUIST_SAFE = 0.45 * SR      # drop partials above this to avoid aliasing

sin = math.sin
exp = math.exp


# ---------------------------------------------------------------------------
# Basic building blocks
# ---------------------------------------------------------------------------

def secs(t):
    return int(round(t * SR))


def silence(dur):
    return [0.0] * secs(dur)


def mix(dst, src, start, gain=1.0, wrap=False):
    """Add src into dst from sample `start`; wrap=True folds the overflow
    back to the beginning (for loops)."""
    n = len(dst)
    if wrap:
        start %= n
        for i, v in enumerate(src):
            dst[(start + i) % n] += v * gain
    else:
        end = min(n, start + len(src))
        for i in range(max(0, start), end):
            dst[i] += src[i - start] * gain


def noise(rng, n):
    u = rng.uniform
    return [u(-1.0, 1.0) for _ in range(n)]


def note_freq(name):
    """'A4' -> 440.0, 'C#5', 'Bb3' ..."""
    names = {'C': -9, 'D': -7, 'E': -5, 'F': -4, 'G': -2, 'A': 0, 'B': 2}
    semi = names[name[0]]
    rest = name[1:]
    if rest[0] == '#':
        semi += 1
        rest = rest[1:]
    elif rest[0] == 'b':
        semi -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semi + 12 * (octave - 4)) / 12.0)


def one_pole_lp(x, fc, state=0.0):
    a = 1.0 - exp(-TWO_PI * fc / SR)
    y = state
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y += a * (v - y)
        out[i] = y
    return out


def one_pole_hp(x, fc):
    lp = one_pole_lp(x, fc)
    return [a - b for a, b in zip(x, lp)]


def svf(x, fc, q=0.707, mode='band'):
    """State-variable filter (trapezoidal form, stays stable right up to
    Nyquist). fc may be a number or a per-sample list. The band output is
    scaled for unity gain at the centre frequency."""
    k = 1.0 / q
    n = len(x)
    out = [0.0] * n
    ic1 = ic2 = 0.0
    const = not isinstance(fc, (list, tuple))
    if const:
        g = math.tan(math.pi * min(fc, NYQUIST_SAFE) / SR)
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        a3 = g * a2
    tan = math.tan
    pi_sr = math.pi / SR
    for i in range(n):
        if not const:
            g = tan(pi_sr * min(fc[i], NYQUIST_SAFE))
            a1 = 1.0 / (1.0 + g * (g + k))
            a2 = g * a1
            a3 = g * a2
        v0 = x[i]
        v3 = v0 - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == 'band':
            out[i] = k * v1
        elif mode == 'low':
            out[i] = v2
        else:
            out[i] = v0 - k * v1 - v2
    return out


def circular(fn, x, *args, **kw):
    """Run a filter over the loop twice and keep the second lap, so the
    filter state at the start equals its state at the end."""
    n = len(x)
    doubled = list(x) + list(x)
    wrapped = []
    for a in args:
        wrapped.append(a + a if isinstance(a, list) else a)
    return fn(doubled, *wrapped, **kw)[n:]


def exp_sweep(f0, f1, n):
    """Per-sample frequency list gliding exponentially from f0 to f1."""
    if n <= 1:
        return [f0] * n
    r = math.log(f1 / f0) / (n - 1)
    return [f0 * exp(r * i) for i in range(n)]


# ---------------------------------------------------------------------------
# Oscillators
# ---------------------------------------------------------------------------

def _blep(t, dt):
    # polyBLEP correction: smooths the square's jumps so high notes don't alias
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def voice(freq, dur, shape='square', attack=0.005, decay=0.08, sustain=0.6,
          release=0.05, vib=0.0, vib_rate=5.5, vib_delay=0.12, pw=0.5,
          glide_from=None, glide_time=0.03):
    """One synth note: oscillator + ADSR. Returns dur+release samples."""
    n_on = secs(dur)
    n = n_on + secs(release)
    out = [0.0] * n
    phase = 0.0
    a_n = max(1, secs(attack))
    d_tau = max(1e-4, decay) * SR
    r_n = max(1, n - n_on)
    vib_d = secs(vib_delay)
    g_n = max(1, secs(glide_time))
    held = 0.0  # envelope level at note-off, the release starts from here
    for i in range(n):
        if i < n_on:
            if i < a_n:
                env = i / a_n
            else:
                env = sustain + (1.0 - sustain) * exp(-(i - a_n) / d_tau)
            held = env
        else:
            env = held * (1.0 - (i - n_on) / r_n)
        f = freq
        if glide_from is not None and i < g_n:
            f = glide_from * (freq / glide_from) ** (i / g_n)
        if vib and i > vib_d:
            depth = vib * min(1.0, (i - vib_d) / (0.15 * SR))
            f *= 1.0 + depth * sin(TWO_PI * vib_rate * i / SR)
        dt = f / SR
        phase += dt
        if phase >= 1.0:
            phase -= 1.0
        if shape == 'sine':
            v = sin(TWO_PI * phase)
        elif shape == 'tri':
            v = 4.0 * abs(phase - 0.5) - 1.0
        elif shape == 'square':
            v = 1.0 if phase < pw else -1.0
            v += _blep(phase, dt)
            v -= _blep((phase - pw) % 1.0, dt)
        elif shape == 'squaretri':
            # brighter than a triangle, softer than a square
            sq = 1.0 if phase < pw else -1.0
            sq += _blep(phase, dt) - _blep((phase - pw) % 1.0, dt)
            v = 0.45 * sq + 0.55 * (4.0 * abs(phase - 0.5) - 1.0)
        else:
            raise ValueError(shape)
        out[i] = v * env
    return out


def tail_fade(x, dur=0.01):
    """Taper the last few ms of a snippet so a cut-off tail can't click."""
    m = min(len(x), max(1, secs(dur)))
    n = len(x)
    for i in range(m):
        x[n - 1 - i] *= i / m
    return x


def bell(freq, dur, partials=((1.0, 1.0, 1.0), (2.0, 0.35, 0.6),
                               (2.76, 0.2, 0.45), (5.4, 0.08, 0.3)),
         tau=0.35, detune=1.004, attack=0.002):
    """Struck-bell tone from a few partials (ratio, amp, decay scale).
    A slightly detuned copy of each partial gives a gentle shimmer."""
    n = secs(dur)
    out = [0.0] * n
    a_n = max(1, secs(attack))
    for ratio, amp, dscale in partials:
        f = freq * ratio
        if f * detune > NYQUIST_SAFE:
            continue
        w1 = TWO_PI * f / SR
        w2 = w1 * detune
        t = tau * dscale * SR
        for i in range(n):
            env = exp(-i / t)
            if i < a_n:
                env *= i / a_n
            out[i] += amp * env * 0.5 * (sin(w1 * i) + sin(w2 * i))
    return tail_fade(out)


def blip(f0, f1, dur, sweep, tau, attack=0.002, harm=0.0):
    """Sine whose pitch glides f0 -> f1 over `sweep` seconds; drops, pops."""
    n = secs(dur)
    out = [0.0] * n
    s_n = max(1, secs(sweep))
    a_n = max(1, secs(attack))
    t = tau * SR
    ratio = f1 / f0
    ph = 0.0
    for i in range(n):
        f = f0 * ratio ** min(1.0, i / s_n)
        ph += TWO_PI * f / SR
        env = exp(-i / t)
        if i < a_n:
            env *= i / a_n
        out[i] = env * (sin(ph) + harm * sin(2.0 * ph))
    return tail_fade(out)


# ---------------------------------------------------------------------------
# Finishing
# ---------------------------------------------------------------------------

def remove_dc(x):
    m = sum(x) / len(x)
    return [v - m for v in x]


def normalise(x, peak=PEAK):
    p = max(abs(v) for v in x)
    if p == 0:
        return x
    g = peak / p
    return [v * g for v in x]


def fade(x, fade_in=0.005, fade_out=0.03):
    n = len(x)
    fi = max(1, secs(fade_in))
    fo = max(1, secs(fade_out))
    for i in range(min(fi, n)):
        x[i] *= i / fi
    for i in range(min(fo, n)):
        # last sample lands exactly on zero
        x[n - 1 - i] *= i / fo
    return x


def to_pcm(x):
    pcm = array.array('h', (max(-32767, min(32767, int(round(v * 32767.0))))
                            for v in x))
    if sys.byteorder == 'big':
        pcm.byteswap()
    return pcm


def write_wav(path, pcm):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def loop_seam(pcm):
    """Jump across the loop point vs. jumps inside the file."""
    diffs = sorted(abs(pcm[i + 1] - pcm[i]) for i in range(len(pcm) - 1))
    seam = abs(pcm[0] - pcm[-1])
    median = diffs[len(diffs) // 2]
    p99 = diffs[int(len(diffs) * 0.99)]
    mean = sum(diffs) / len(diffs)
    return seam, mean, median, p99, diffs[-1]


# ---------------------------------------------------------------------------
# Engine (shared by engine.wav and the start of crash.wav)
# ---------------------------------------------------------------------------

def putt(rng, f0=88.0, level=1.0, puff_fc=700.0):
    """One engine firing: a low thump with a fast pitch drop plus a puff of
    filtered noise. Soft-clipped so there are harmonics small tablet
    speakers can actually play."""
    n = secs(0.13)
    puff = svf(noise(rng, n), puff_fc, 1.1, 'band')
    # exhaust pipe resonance: the bit that makes it go "putt"
    ring = svf(noise(rng, n), puff_fc * 0.4, 6.0, 'band')
    out = [0.0] * n
    ph = 0.0
    tanh = math.tanh
    for i in range(n):
        t = i / SR
        f = f0 * (1.0 + 0.9 * exp(-t / 0.010))
        ph += TWO_PI * f / SR
        onset = 1.0 - exp(-t / 0.0015)
        body = onset * exp(-t / 0.030) * sin(ph)
        out[i] = level * (0.5 * tanh(4.0 * body)
                          + onset * (1.0 * puff[i] * exp(-t / 0.018)
                                     + 2.0 * ring[i] * exp(-t / 0.035)))
    return tail_fade(out)


def engine_loop():
    dur = 2.0
    rng = random.Random(1001)
    buf = silence(dur)
    n = len(buf)
    fires = 16                      # 8 Hz idle, whole number per loop
    step = n / fires
    for k in range(fires):
        # putt-PUTT: every other firing a little stronger
        lvl = (1.0 if k % 2 == 0 else 0.72) * rng.uniform(0.93, 1.05)
        jitter = rng.randint(-40, 40)
        p = putt(rng, f0=86.0 * rng.uniform(0.98, 1.02), level=lvl)
        # half a step in, so no firing sits right on the loop seam
        mix(buf, p, int((k + 0.5) * step) + jitter, wrap=True)
    # faint mechanical rattle pulsing with the engine
    rattle = circular(svf, noise(rng, n), 2400.0, 0.8, mode='band')
    rumble = circular(one_pole_lp, noise(rng, n), 140.0)
    for i in range(n):
        ph = (i % step) / step
        buf[i] += 0.07 * rattle[i] * (0.3 + 0.7 * exp(-ph * 6.0)) + 0.3 * rumble[i]
    return buf


# ---------------------------------------------------------------------------
# Sound effects
# ---------------------------------------------------------------------------

def make_crash():
    dur = 3.8
    crash_at = 3.0
    rng = random.Random(2002)
    buf = silence(dur)

    # -- tractor chugging along, speeding up a little
    t = 0.02
    k = 0
    engine_end = 2.9
    while t < engine_end:
        prog = t / engine_end
        rate = 7.0 + 3.5 * prog
        lvl = (1.0 if k % 2 == 0 else 0.75) * (0.8 + 0.25 * prog)
        p = putt(rng, f0=80.0 + 16.0 * prog, level=lvl,
                 puff_fc=640.0 + 180.0 * prog)
        mix(buf, p, secs(t), gain=0.55)
        t += 1.0 / rate
        k += 1
    # hum under the engine, fading out just before the hit
    rumble = one_pole_lp(noise(rng, secs(engine_end + 0.1)), 150.0)
    for i, v in enumerate(rumble):
        tt = i / SR
        g = min(1.0, tt / 0.05) * min(1.0, max(0.0, (engine_end + 0.1 - tt) / 0.15))
        buf[i] += 0.2 * v * g

    c0 = secs(crash_at)

    # -- boom: low sine dropping fast
    n = secs(0.9)
    boom = [0.0] * n
    ph = 0.0
    for i in range(n):
        tt = i / SR
        f = 38.0 + 90.0 * exp(-tt / 0.09)
        ph += TWO_PI * f / SR
        env = min(1.0, tt / 0.003) * exp(-tt / 0.22)
        boom[i] = env * math.tanh(1.8 * sin(ph))
    mix(buf, boom, c0, 0.9)

    # -- noise burst: the thump and crunch of the impact
    n = secs(0.5)
    nz = noise(rng, n)
    thump = one_pole_lp(nz, 700.0)
    crunch = svf(nz, 2200.0, 0.9, 'band')
    burst = [0.0] * n
    for i in range(n):
        tt = i / SR
        a = min(1.0, tt / 0.002)
        burst[i] = a * (2.2 * thump[i] * exp(-tt / 0.09)
                        + 0.5 * crunch[i] * exp(-tt / 0.04))
    mix(buf, burst, c0, 0.8)

    # -- metal clang: inharmonic partials ringing out
    clang_parts = ((287.0, 1.0, 0.42), (523.0, 0.8, 0.38), (691.0, 0.55, 0.30),
                   (1012.0, 0.5, 0.26), (1377.0, 0.35, 0.22), (1841.0, 0.25, 0.16),
                   (2473.0, 0.18, 0.12), (3160.0, 0.12, 0.09))
    n = secs(0.8)
    clang = [0.0] * n
    for f, amp, tau in clang_parts:
        w1 = TWO_PI * f / SR
        w2 = TWO_PI * f * 1.006 / SR
        tn = tau * SR
        for i in range(n):
            clang[i] += amp * exp(-i / tn) * (sin(w1 * i) + 0.6 * sin(w2 * i))
    mix(buf, fade(clang, 0.001, 0.01), c0 + secs(0.008), 0.22)

    # -- bits bouncing away: gaps shrink like a bouncing ball
    t = crash_at + 0.13
    gap = 0.13
    lvl = 1.0
    for b in range(7):
        f = rng.uniform(2100.0, 3400.0)
        parts = ((1.0, 1.0, 1.0), (1.53, 0.5, 0.7), (2.31, 0.3, 0.5))
        tink = bell(f, 0.25, parts, tau=0.07, detune=1.01)
        mix(buf, tink, secs(t), 0.22 * lvl)
        t += gap
        gap *= 0.78
        lvl *= 0.8

    # -- rumble settling down
    n = len(buf) - c0
    rum = one_pole_lp(one_pole_lp(noise(rng, n), 220.0), 220.0)
    for i in range(n):
        tt = i / SR
        buf[c0 + i] += 3.0 * rum[i] * min(1.0, tt / 0.02) * exp(-tt / 0.25)

    return fade(normalise(remove_dc(buf)), 0.005, 0.12)


def make_rub():
    dur = 1.0
    rng = random.Random(3003)
    n = secs(dur)
    strokes = 4                      # back and forth twice per loop
    step = n / strokes
    # cutoff sweeps up on the push, down on the pull
    fc = [0.0] * n
    amp = [0.0] * n
    for i in range(n):
        s = int(i // step)
        ph = (i - s * step) / step
        if s % 2 == 0:
            fc[i] = 900.0 * (2.4 ** ph)
        else:
            fc[i] = 2200.0 * (0.5 ** ph)
        amp[i] = 0.18 + 0.82 * sin(math.pi * ph) ** 1.5
    swish = circular(svf, noise(rng, n), fc, 1.4, mode='band')
    hiss = circular(svf, noise(rng, n), 4500.0, 0.7, mode='band')
    buf = [amp[i] * (swish[i] + 0.25 * hiss[i]) for i in range(n)]

    # gentle squeaks on two of the strokes
    for start, f in ((0.10, 1750.0), (0.62, 2050.0)):
        m = secs(0.12)
        sq = [0.0] * m
        ph = 0.0
        for i in range(m):
            tt = i / SR
            ff = f * (1.0 + 0.06 * sin(TWO_PI * 28.0 * tt) + 0.8 * tt)
            ph += TWO_PI * ff / SR
            sq[i] = sin(math.pi * i / m) ** 2 * sin(ph)
        mix(buf, sq, secs(start), 0.6, wrap=True)
    # The towel restarts the sound on every frame it rubs, so the loop begins mid-stroke, at full
    # swish: what a child hears while rubbing is its first few milliseconds over and over.
    k = int(step / 2)
    buf = buf[k:] + buf[:k]
    return normalise(remove_dc(buf))


def make_air_pump():
    # A loop that begins inside a stroke: dragging the pump restarts it on every frame, so its
    # first milliseconds must already be hissing; once the pump is on the tyre it loops.
    dur = 1.2
    rng = random.Random(4004)
    buf = silence(dur)
    for k, start in enumerate((-0.10, 0.30, 0.70)):
        lift = 1.0 + 0.12 * k           # pressure builds, each stroke a bit higher
        n = secs(0.34)
        fc = exp_sweep(1100.0 * lift, 4200.0 * lift, n)
        nz = noise(rng, n)
        hiss = svf(nz, fc, 3.0, 'band')
        air = one_pole_hp(nz, 3000.0)
        stroke = [0.0] * n
        for i in range(n):
            tt = i / SR
            env = (1.0 - exp(-tt / 0.008))
            if tt > 0.17:
                env *= exp(-(tt - 0.17) / 0.045)
            stroke[i] = env * (hiss[i] + 0.35 * air[i])
        mix(buf, stroke, secs(start), wrap=True)
        # soft thunk of the handle bottoming out
        mix(buf, blip(190.0, 110.0, 0.08, 0.04, 0.02), secs(start), 0.5, wrap=True)
    return normalise(remove_dc(buf))


def make_welder():
    dur = 2.0
    rng = random.Random(5005)
    n = secs(dur)
    # arc buzz at 100 Hz (200 whole cycles per loop, so it joins up)
    nz = noise(rng, n)
    arc = circular(svf, nz, 3200.0, 1.2, mode='band')
    buf = [0.0] * n
    for i in range(n):
        ph = (100.0 * i / SR) % 1.0
        hum = (sin(TWO_PI * ph) + 0.5 * sin(2 * TWO_PI * ph)
               + 0.25 * sin(3 * TWO_PI * ph))
        gate = 0.55 + 0.45 * (1.0 if ph < 0.5 else -1.0)
        buf[i] = 0.18 * hum + 0.35 * arc[i] * gate
    buf = circular(one_pole_lp, buf, 5000.0)

    # crackle: busy and quiet spells, periodic over the loop
    def density(t):
        return 0.55 + 0.3 * sin(TWO_PI * 1.5 * t) + 0.15 * sin(TWO_PI * 2.5 * t + 1.0)

    t = 0.0
    while t < dur:
        t += rng.expovariate(110.0 * density(t))
        if t >= dur:
            break
        big = rng.random() < 0.12
        m = secs(0.012 if big else 0.004)
        tau = (0.003 if big else 0.0008) * SR
        a = rng.uniform(0.4, 1.0) * (1.6 if big else 1.0)
        grain = [a * exp(-i / tau) * rng.uniform(-1.0, 1.0) for i in range(m)]
        mix(buf, grain, secs(t), 0.8, wrap=True)
    # take the edge off the crackle so it's lively rather than harsh
    buf = circular(one_pole_lp, buf, 5500.0)
    return normalise(remove_dc(buf))


def make_oil_drops():
    dur = 1.5
    rng = random.Random(6006)
    buf = silence(dur)
    # glugs from the can
    for start, f0, f1 in ((0.02, 330.0, 170.0), (0.15, 290.0, 150.0),
                          (0.27, 310.0, 160.0)):
        g = blip(f0, f1, 0.14, 0.07, 0.05, attack=0.004, harm=0.25)
        mix(buf, g, secs(start), 0.9)
    gurgle = one_pole_lp(one_pole_lp(noise(rng, secs(0.4)), 400.0), 400.0)
    for i in range(len(gurgle)):
        tt = i / SR
        gurgle[i] *= 4.0 * min(1.0, tt / 0.02) * exp(-tt / 0.12)
    mix(buf, tail_fade(gurgle, 0.05), secs(0.02), 0.6)
    # drops landing, each with a faint second plip as it settles
    for start, f0 in ((0.50, 1400.0), (0.74, 1180.0), (0.98, 1580.0),
                      (1.20, 1300.0)):
        p = blip(f0, f0 * 0.5, 0.12, 0.04, 0.04)
        mix(buf, p, secs(start), 0.6)
        p2 = blip(f0 * 1.3, f0 * 0.7, 0.08, 0.03, 0.025)
        mix(buf, p2, secs(start + 0.045), 0.15)
    return fade(normalise(remove_dc(buf)), 0.004, 0.05)


def make_stars():
    dur = 1.2
    rng = random.Random(7007)
    buf = silence(dur)
    run = ('C6', 'E6', 'G6', 'A6', 'C7', 'E7', 'G7', 'C8')
    for k, name in enumerate(run):
        b = bell(note_freq(name), 0.9, tau=0.32, detune=1.005)
        mix(buf, b, secs(0.01 + 0.055 * k), 0.5 * (0.85 ** k) + 0.15)
    # a few stray twinkles after the run
    for t, name in ((0.55, 'E7'), (0.68, 'G7'), (0.80, 'C7'), (0.92, 'A7')):
        b = bell(note_freq(name), 0.3, tau=0.12, detune=1.006)
        mix(buf, b, secs(t), 0.18)
    # shimmer: grainy high noise that sparkles and fades
    n = len(buf)
    sh = one_pole_hp(noise(rng, n), 6000.0)
    for i in range(n):
        tt = i / SR
        tw = 0.5 + 0.5 * sin(TWO_PI * 13.0 * tt) * sin(TWO_PI * 7.0 * tt)
        buf[i] += 0.12 * sh[i] * tw * min(1.0, tt / 0.05) * exp(-tt / 0.35)
    return fade(normalise(remove_dc(buf)), 0.002, 0.1)


def make_celebration():
    dur = 4.0
    rng = random.Random(8008)
    buf = silence(dur)

    def brass(name, start, length, gain=0.3, vib=0.0, release=0.12):
        f = note_freq(name)
        sq = voice(f, length, 'square', attack=0.006, decay=0.12, sustain=0.7,
                   release=release, vib=vib, vib_rate=5.5, pw=0.35,
                   glide_from=f * 0.97, glide_time=0.025)
        tr = voice(f * 2.0, length, 'tri', attack=0.004, decay=0.1, sustain=0.5,
                   release=release, vib=vib, vib_rate=5.5)
        mix(buf, one_pole_lp(sq, 5000.0), secs(start), gain)
        mix(buf, tr, secs(start), gain * 0.35)

    # C - F - G arpeggios climbing up to the big C chord
    runs = ((0.00, ('C5', 'E5', 'G5'), 'C3'),
            (0.40, ('F5', 'A5', 'C6'), 'F2'),
            (0.80, ('G5', 'B5', 'D6'), 'G2'))
    for start, notes, bass in runs:
        for k, nm in enumerate(notes):
            brass(nm, start + 0.12 * k, 0.11, 0.3)
        b = voice(note_freq(bass), 0.3, 'squaretri', 0.005, 0.1, 0.6, 0.06)
        mix(buf, one_pole_lp(b, 900.0), secs(start), 0.5)

    hit = 1.25
    hold = 1.9
    for nm, g in (('C5', 0.2), ('E5', 0.18), ('G5', 0.18), ('C6', 0.22)):
        brass(nm, hit, hold, g, vib=0.005, release=0.55)
    b = voice(note_freq('C3'), hold, 'squaretri', 0.005, 0.3, 0.6, 0.55)
    mix(buf, one_pole_lp(b, 900.0), secs(hit), 0.45)

    # snare roll building into the chord, then a kick + cymbal on the hit
    t = 0.8
    while t < hit - 0.02:
        m = secs(0.06)
        sn = svf(noise(rng, m), 2500.0, 0.8, 'band')
        lvl = 0.25 + 0.6 * (t - 0.8) / (hit - 0.8)
        for i in range(m):
            sn[i] *= lvl * exp(-i / (0.018 * SR))
        mix(buf, sn, secs(t), 0.5)
        t += 0.05
    mix(buf, blip(150.0, 50.0, 0.3, 0.08, 0.12), secs(hit), 0.8)
    m = secs(2.0)
    cym = one_pole_hp(noise(rng, m), 5000.0)
    for i in range(m):
        cym[i] *= min(1.0, i / 40.0) * exp(-i / (0.6 * SR))
    mix(buf, cym, secs(hit), 0.25)

    # crowd: a swell of clapping hands
    t = 1.0
    while t < 3.7:
        swell = exp(-((t - 2.0) / 0.8) ** 2)
        t += rng.expovariate(90.0 * (0.15 + swell))
        m = secs(0.02)
        cl = svf(noise(rng, m), rng.uniform(1200.0, 2600.0), 1.2, 'band')
        a = rng.uniform(0.5, 1.0) * (0.2 + swell)
        for i in range(m):
            cl[i] *= a * exp(-i / (0.004 * SR))
        mix(buf, cl, secs(t), 0.3)

    # sparkles over the held chord
    pent = ('C7', 'D7', 'E7', 'G7', 'A7', 'C8')
    t = hit + 0.1
    while t < 3.6:
        nm = pent[rng.randrange(len(pent))]
        bl = bell(note_freq(nm), 0.4, tau=0.12, detune=1.006)
        mix(buf, bl, secs(t), 0.08)
        t += rng.uniform(0.08, 0.2)
    return fade(normalise(remove_dc(buf)), 0.003, 0.2)


def make_click():
    # a rising bubble pop, soft and short
    b = blip(380.0, 950.0, 0.15, 0.035, 0.028, attack=0.0015, harm=0.15)
    b = one_pole_lp(b, 3500.0)
    return fade(normalise(remove_dc(b)), 0.0015, 0.02)


# ---------------------------------------------------------------------------
# Music: 16 bars at 120 bpm, C major, form A A' B A''
# ---------------------------------------------------------------------------

BPM = 120
BEAT = 60.0 / BPM
BAR = 4 * BEAT
EIGHTH = BEAT / 2

# melody bars: note:eighths, r = rest
MELODY = [
    # A
    "C5:1 E5:1 G5:2 E5:1 C5:1 G4:2",
    "A4:1 C5:1 F5:2 E5:1 D5:1 C5:2",
    "B4:1 D5:1 G5:2 F5:1 E5:1 D5:2",
    "E5:2 G5:2 C5:3 r:1",
    # A'
    "C5:1 E5:1 G5:2 A5:1 G5:1 E5:2",
    "A5:1 G5:1 E5:2 C5:1 D5:1 E5:2",
    "F5:1 A5:1 G5:1 F5:1 E5:1 D5:1 B4:2",
    "C5:3 r:1 G4:1 A4:1 B4:2",
    # B: longer notes, higher up
    "C6:3 A5:1 F5:2 A5:2",
    "B5:3 G5:1 D5:2 G5:2",
    "G5:2 E5:2 A5:2 E5:2",
    "F5:2 A5:1 F5:1 D5:2 B4:2",
    # A''
    "C5:1 E5:1 G5:2 C6:2 G5:2",
    "A5:1 G5:1 F5:1 E5:1 F5:2 A5:2",
    "F5:1 E5:1 D5:2 B4:1 C5:1 D5:2",
    "C5:2 E5:1 D5:1 C5:2 r:2",
]

CHORDS = [
    "C", "F", "G", "C",
    "C", "Am", "F|G", "C",
    "F", "G", "Em|Am", "Dm|G",
    "C", "F", "Dm|G", "C",
]

# close voicings so the chord stabs move smoothly
VOICING = {
    'C': ('C4', 'E4', 'G4'), 'F': ('C4', 'F4', 'A4'), 'G': ('B3', 'D4', 'G4'),
    'Am': ('C4', 'E4', 'A4'), 'Em': ('B3', 'E4', 'G4'), 'Dm': ('D4', 'F4', 'A4'),
}
BASS_ROOT = {'C': 'C3', 'F': 'F2', 'G': 'G2', 'Am': 'A2', 'Em': 'E2', 'Dm': 'D3'}


def kick():
    b = blip(160.0, 48.0, 0.22, 0.06, 0.09, attack=0.001)
    return fade(b, 0.001, 0.02)


def clap(rng):
    # three quick slaps then a short tail, like several hands at once
    m = secs(0.16)
    nz = svf(noise(rng, m), 1400.0, 1.0, 'band')
    out = [0.0] * m
    for i in range(m):
        tt = i / SR
        env = 0.0
        for off in (0.0, 0.009, 0.018):
            if tt >= off:
                env = max(env, exp(-(tt - off) / 0.004))
        if tt >= 0.018:
            env = max(env, 0.6 * exp(-(tt - 0.018) / 0.04))
        out[i] = nz[i] * env
    return tail_fade(out)


def hat(rng, length=0.05, tau=0.012):
    m = secs(length)
    h = one_pole_hp(one_pole_hp(noise(rng, m), 7000.0), 7000.0)
    return tail_fade([v * exp(-i / (tau * SR)) for i, v in enumerate(h)], 0.005)


def make_music():
    bars = len(MELODY)
    n = secs(bars * BAR)
    rng = random.Random(9009)
    lead = [0.0] * n
    bass = [0.0] * n
    chords = [0.0] * n
    drums = [0.0] * n

    # -- melody; the lead's colour changes per section so repeats stay fresh
    for b, line in enumerate(MELODY):
        section = b // 4
        t = b * BAR
        for tok in line.split():
            nm, ln = tok.split(':')
            length = int(ln) * EIGHTH
            if nm != 'r':
                f = note_freq(nm)
                gate = length * 0.82
                if section == 2:
                    v = voice(f, gate, 'squaretri', 0.008, 0.15, 0.55, 0.08,
                              vib=0.006, vib_rate=5.0)
                    v2 = voice(f * 2.0, gate, 'sine', 0.008, 0.1, 0.4, 0.08)
                    v = [a + 0.25 * c for a, c in zip(v, v2)]
                else:
                    pw = 0.5 if section in (0, 1) else 0.3
                    v = voice(f, gate, 'square', 0.005, 0.09, 0.6, 0.05,
                              vib=0.004, vib_rate=5.5, pw=pw)
                mix(lead, v, secs(t), 1.0, wrap=True)
            t += length
    lead = circular(one_pole_lp, lead, 4500.0)
    # dotted-eighth echo, fed round the loop so the seam has its echoes too
    d = secs(1.5 * EIGHTH)
    echo = [0.0] * n
    src = one_pole_lp(lead, 2500.0)
    for _ in range(3):
        for i in range(n):
            echo[i] = 0.35 * (src[i - d] + echo[i - d] * 0.9)
    lead = [a + 0.6 * e for a, e in zip(lead, echo)]

    # -- bass (beats 1 and 3) and chord stabs (beats 2 and 4): oom-pah
    for b, ch in enumerate(CHORDS):
        halves = ch.split('|')
        bar_t = b * BAR
        for beat in range(4):
            name = halves[0] if (len(halves) == 1 or beat < 2) else halves[1]
            t = bar_t + beat * BEAT
            if beat % 2 == 0:
                root = note_freq(BASS_ROOT[name])
                f = root if beat == 0 or len(halves) == 2 else root * 1.5
                v = voice(f, BEAT * 0.6, 'squaretri', 0.004, 0.12, 0.5, 0.05)
                mix(bass, v, secs(t), 1.0, wrap=True)
            else:
                for nm in VOICING[name]:
                    v = voice(note_freq(nm), BEAT * 0.35, 'tri', 0.004, 0.08,
                              0.4, 0.06)
                    mix(chords, v, secs(t), 1.0, wrap=True)
        # little walk-up into the next bar at the end of each phrase
        if b % 4 == 3:
            nxt = CHORDS[(b + 1) % bars].split('|')[0]
            root = note_freq(BASS_ROOT[nxt])
            v = voice(root * 2 ** (-2 / 12), EIGHTH * 0.7, 'squaretri', 0.004,
                      0.1, 0.5, 0.04)
            mix(bass, v, secs(bar_t + 3.5 * BEAT), 0.8, wrap=True)
    bass = circular(one_pole_lp, bass, 900.0)
    chords = circular(one_pole_lp, chords, 3000.0)

    # -- drums
    k_s = kick()
    for b in range(bars):
        section = b // 4
        bar_t = b * BAR
        fill = (b % 8 == 7)
        for beat in range(4):
            t = bar_t + beat * BEAT
            if beat in (0, 2):
                mix(drums, k_s, secs(t), 1.0, wrap=True)
            if beat in (1, 3) and not (fill and beat == 3):
                mix(drums, clap(rng), secs(t), 0.45, wrap=True)
            for half in (0, 1):
                accent = 0.8 if half else 0.45
                mix(drums, hat(rng), secs(t + half * EIGHTH), accent, wrap=True)
            if section == 2:
                # shaker sixteenths in the B section
                for q in (1, 3):
                    mix(drums, hat(rng, 0.04, 0.008),
                        secs(t + q * EIGHTH / 2), 0.18, wrap=True)
        if fill:
            for off in (3.0, 3.5):
                mix(drums, k_s, secs(bar_t + off * BEAT), 0.7, wrap=True)
            for off in (3.0, 3.25, 3.5, 3.75):
                lvl = 0.3 + 0.1 * (off - 3.0) * 4
                mix(drums, clap(rng), secs(bar_t + off * BEAT), lvl, wrap=True)

    out = [0.30 * a + 0.42 * b + 0.10 * c + 0.55 * d_
           for a, b, c, d_ in zip(lead, bass, chords, drums)]
    return normalise(remove_dc(out))


def make_cheer():
    """A bright little "ta-da" for each finished job: two pick-up notes, a held chord, twinkles."""
    dur = 1.0
    buf = silence(dur)
    for start, name, length in ((0.0, 'G5', 0.09), (0.11, 'C6', 0.09)):
        mix(buf, voice(note_freq(name), length, shape='square', pw=0.3, decay=0.04, sustain=0.5,
                       release=0.03), secs(start), 0.35)
    for name in ('C6', 'E6', 'G6'):
        mix(buf, voice(note_freq(name), 0.42, shape='square', pw=0.25, decay=0.1, sustain=0.45,
                       release=0.2, vib=0.012, vib_delay=0.1), secs(0.22), 0.22)
    for t, name in ((0.30, 'C7'), (0.42, 'E7'), (0.55, 'G7')):
        mix(buf, bell(note_freq(name), 0.35, tau=0.12), secs(t), 0.25)
    return fade(normalise(remove_dc(buf)), 0.002, 0.08)


def make_splash():
    """Sponge squelches and water drips, for rinsing; loops."""
    dur = 1.0
    rng = random.Random(4242)
    n = secs(dur)
    buf = [0.0] * n
    # two squeezes per loop: low band noise swelling and falling
    for start in (0.0, 0.5):
        m = secs(0.45)
        fc = [500.0 + 900.0 * sin(math.pi * i / m) for i in range(m)]
        sq = svf(noise(rng, m), fc, 2.0, mode='band')
        for i in range(m):
            sq[i] *= sin(math.pi * i / m) ** 2
        mix(buf, sq, secs(start), 0.8, wrap=True)
    # drips: short upward blips
    for t, f in ((0.18, 900.0), (0.36, 1200.0), (0.66, 1000.0), (0.84, 1400.0)):
        mix(buf, blip(f, f * 2.2, 0.06, 0.04, 0.02), secs(t), 0.35, wrap=True)
    return normalise(remove_dc(buf))


# ---------------------------------------------------------------------------

SOUNDS = (
    # name, builder, loops?
    ('crash.wav', make_crash, False),
    ('rub.wav', make_rub, True),
    ('air_pump.wav', make_air_pump, True),
    ('welder.wav', make_welder, True),
    ('oil_drops.wav', make_oil_drops, False),
    ('stars.wav', make_stars, False),
    ('celebration.wav', make_celebration, False),
    ('click.wav', make_click, False),
    ('engine.wav', lambda: normalise(remove_dc(engine_loop())), True),
    ('music.wav', make_music, True),
    ('cheer.wav', make_cheer, False),
    ('splash.wav', make_splash, True),
)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, '..', 'assets', 'sounds'))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--out', default=default_out, help='output folder')
    ap.add_argument('--only', nargs='*', help='just these files (e.g. click.wav)')
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    for name, build, loops in SOUNDS:
        if args.only and name not in args.only:
            continue
        samples = build()
        pcm = to_pcm(samples)
        write_wav(os.path.join(args.out, name), pcm)
        peak = max(abs(v) for v in pcm) / 32767.0
        line = '%-16s %6.2f s  peak %5.1f dBFS' % (
            name, len(pcm) / SR, 20 * math.log10(peak))
        if loops:
            seam, mean, median, p99, mx = loop_seam(pcm)
            line += ('  loop jump %d (inside: mean %.0f, median %d, 99%% %d, max %d)'
                     % (seam, mean, median, p99, mx))
        print(line)


if __name__ == '__main__':
    main()
