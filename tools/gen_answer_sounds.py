#!/usr/bin/env python3
"""Generate the sounds that answer a touch: the soft "not yet" of a locked
button, the tractors' honk, the twinkle of bare scenery, the smoke's puff, a balloon's pop and the barrel's ring. Built from the oscillators and filters of
tools/gen_sounds.py (imported from it), like tools/gen_effect_sounds.py:

    python3 tools/gen_answer_sounds.py            # writes assets/sounds/*.wav
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_sounds import (SR, blip, fade, mix, noise, normalise, one_pole_lp,  # noqa: E402
                        remove_dc, secs, silence, svf, to_pcm, voice, write_wav)


def make_not_yet():
    """Two soft low bumps, the second lower: "uh-uh", gentle, never a buzzer."""
    buf = silence(0.36)
    for start, f in ((0.0, 330.0), (0.15, 247.0)):
        b = blip(f * 1.12, f, 0.2, 0.03, 0.05, attack=0.004, harm=0.2)
        mix(buf, b, secs(start), 1.0)
    # quieter than the click: it says "not this one", it does not scold
    return fade(normalise(remove_dc(one_pole_lp(buf, 1800.0)), 0.35), 0.003, 0.04)


def make_honk():
    """A toy tractor's horn: two short reedy honks, a little detuned."""
    buf = silence(0.55)
    for start, length in ((0.0, 0.13), (0.2, 0.24)):
        for f, g in ((392.0, 0.6), (396.0, 0.5), (494.0, 0.35)):
            v = voice(f, length, shape='squaretri', attack=0.008, decay=0.1, sustain=0.75, release=0.04)
            mix(buf, v, secs(start), g)
    return fade(normalise(remove_dc(one_pole_lp(buf, 2600.0)), 0.6), 0.003, 0.05)


def make_twinkle():
    """Three small bell notes going up, quiet: a touch on nothing much still sparkles."""
    buf = silence(0.42)
    for start, f in ((0.0, 1568.0), (0.06, 2093.0), (0.12, 2637.0)):
        mix(buf, blip(f, f, 0.26, 0.0, 0.07, attack=0.002, harm=0.15), secs(start), 0.8)
    return fade(normalise(remove_dc(buf), 0.3), 0.002, 0.06)


def make_puff():
    """A soft breath of air, low and round, for a puff of smoke."""
    rng = random.Random(34)
    n = secs(0.4)
    air = svf(noise(rng, n), 700.0, 0.9, 'band')
    buf = [v * min(1.0, i / secs(0.03)) * (1 - i / n) ** 2 for i, v in enumerate(air)]
    return fade(normalise(remove_dc(one_pole_lp(buf, 1500.0)), 0.45), 0.002, 0.08)


def make_pop():
    """A balloon bursting: a bright snap of air over a quick low thump, gone in a moment."""
    rng = random.Random(35)
    n = secs(0.22)
    snap = svf(noise(rng, n), 3200.0, 0.7, 'band')
    buf = [v * (1 - i / n) ** 6 for i, v in enumerate(snap)]
    mix(buf, blip(180.0, 70.0, 0.12, 0.08, 0.03, attack=0.001), 0, 0.7)
    return fade(normalise(remove_dc(buf), 0.55), 0.001, 0.04)


def make_ring():
    """A tapped steel drum: a dull knock, then a few inharmonic partials ringing away."""
    buf = silence(0.9)
    for f, g, tau in ((196.0, 0.8, 0.35), (461.0, 0.45, 0.25), (733.0, 0.3, 0.16), (1187.0, 0.18, 0.1)):
        mix(buf, blip(f * 1.01, f, 0.85, 0.02, tau, attack=0.002, harm=0.05), 0, g)
    return fade(normalise(remove_dc(one_pole_lp(buf, 3500.0)), 0.5), 0.002, 0.1)


SOUNDS = (
    ('not_yet.wav', make_not_yet),
    ('honk.wav', make_honk),
    ('twinkle.wav', make_twinkle),
    ('puff.wav', make_puff),
    ('pop.wav', make_pop),
    ('ring.wav', make_ring),
)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--out', default=os.path.normpath(os.path.join(here, '..', 'assets', 'sounds')))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, build in SOUNDS:
        pcm = to_pcm(build())
        write_wav(os.path.join(args.out, name), pcm)
        print('%-12s %5.2f s' % (name, len(pcm) / SR))


if __name__ == '__main__':
    main()
