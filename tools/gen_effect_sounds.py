#!/usr/bin/env python3
"""Generate the garden's effect sounds: the sprinkler's start and loop, the
fire's crackle and three water splashes. Built from the same oscillators,
noise and filters as tools/gen_sounds.py (imported from it), with fixed seeds:

    python3 tools/gen_effect_sounds.py            # writes assets/sounds/*.wav
"""

import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_sounds import (SR, TWO_PI, circular, fade, loop_seam, mix, noise,  # noqa: E402
                        normalise, one_pole_lp, remove_dc, secs, sin, svf,
                        to_pcm, write_wav)


def make_sprinkler_start():
    """A tap opening: a squeaky valve turn, then the water rushing in."""
    dur = 0.6
    rng = random.Random(5101)
    n = secs(dur)
    buf = [0.0] * n
    # valve squeak, rising
    m = secs(0.16)
    ph = 0.0
    for i in range(m):
        t = i / SR
        ph += TWO_PI * (900.0 + 2600.0 * t) / SR
        buf[i] += 0.35 * sin(math.pi * i / m) ** 2 * sin(ph)
    # the rush: noise swelling with a falling band
    fc = [5200.0 - 2400.0 * min(1.0, i / n) for i in range(n)]
    rush = svf(noise(rng, n), fc, 0.9, mode='band')
    for i in range(n):
        t = i / n
        env = min(1.0, max(0.0, (t - 0.12) / 0.4)) ** 1.5
        buf[i] += env * rush[i]
    return fade(normalise(remove_dc(buf)), 0.002, 0.05)


def make_sprinkler_loop():
    """Steady spray: hiss with a slow shimmer and soft patters."""
    dur = 2.0
    rng = random.Random(5202)
    n = secs(dur)
    hiss = circular(svf, noise(rng, n), 3800.0, 0.8, mode='band')
    body = circular(svf, noise(rng, n), 1400.0, 0.6, mode='band')
    buf = [0.0] * n
    for i in range(n):
        shimmer = 0.8 + 0.2 * sin(TWO_PI * 2.0 * i / n * 2)  # two swells per loop, seamless
        buf[i] = shimmer * (0.8 * hiss[i] + 0.35 * body[i])
    # patters: short band-passed ticks, wrapped round the loop
    for _ in range(40):
        start = rng.randrange(n)
        m = secs(0.012)
        tick = svf(noise(rng, m), rng.uniform(2500.0, 6000.0), 3.0, mode='band')
        tick = [v * math.exp(-i / (0.003 * SR)) for i, v in enumerate(tick)]
        mix(buf, tick, start, 0.8, wrap=True)
    return normalise(remove_dc(buf), 10.0 ** (-6.0 / 20.0))


def make_fire_crackle():
    """A fire burning: low roar and random crackles, looping."""
    dur = 2.5
    rng = random.Random(5303)
    n = secs(dur)
    roar = circular(svf, noise(rng, n), 220.0, 0.7, mode='band')
    buf = [0.9 * v for v in roar]
    for _ in range(70):
        start = rng.randrange(n)
        m = secs(rng.uniform(0.004, 0.02))
        pop = svf(noise(rng, m), rng.uniform(1200.0, 4200.0), 2.0, mode='band')
        tau = rng.uniform(0.001, 0.006) * SR
        pop = [v * math.exp(-i / tau) for i, v in enumerate(pop)]
        mix(buf, pop, start, rng.uniform(0.6, 2.2), wrap=True)
    return normalise(remove_dc(buf))


def make_splash(seed, pitch):
    """One droplet landing on wood or metal: a plip and a little spray."""
    dur = 0.35
    rng = random.Random(seed)
    n = secs(dur)
    buf = [0.0] * n
    ph = 0.0
    m = secs(0.09)
    for i in range(m):
        t = i / SR
        ph += TWO_PI * pitch * (1.0 + 2.5 * t / 0.09) / SR
        buf[i] += 0.8 * math.exp(-t / 0.025) * sin(ph)
    spray = svf(noise(rng, n), 4200.0, 1.2, mode='band')
    for i in range(n):
        t = i / SR
        buf[i] += 0.5 * math.exp(-t / 0.07) * spray[i]
    return fade(normalise(remove_dc(one_pole_lp(buf, 9000.0))), 0.001, 0.05)


SOUNDS = (
    ('sprinkler_start.wav', make_sprinkler_start, False),
    ('sprinkler_loop.wav', make_sprinkler_loop, True),
    ('fire_crackle.wav', make_fire_crackle, True),
    ('splash_1.wav', lambda: make_splash(5401, 700.0), False),
    ('splash_2.wav', lambda: make_splash(5402, 900.0), False),
    ('splash_3.wav', lambda: make_splash(5403, 560.0), False),
)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--out', default=os.path.normpath(os.path.join(here, '..', 'assets', 'sounds')))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, build, loops in SOUNDS:
        pcm = to_pcm(build())
        write_wav(os.path.join(args.out, name), pcm)
        line = '%-20s %5.2f s' % (name, len(pcm) / SR)
        if loops:
            line += '  loop jump %d' % loop_seam(pcm)[0]
        print(line)


if __name__ == '__main__':
    main()
