#!/usr/bin/python3
"""Independent float32 model of the particle easing curves.

Prints one CSV line per sample: name,t,b,c,d,result with every number as a
float32 in hex notation. Arithmetic is numpy float32, one rounding per
operation; cos, sin, sqrt and powers of two are computed in double and
rounded once to float32.
"""
import math
import sys

import numpy as np

F = np.float32
HALF_PI = F(1.5707964)
PI = F(3.1415927)
TWO_PI = F(6.2831855)


def cos(x): return F(math.cos(float(x)))
def sin(x): return F(math.sin(float(x)))
def pow2(x): return F(2.0 ** float(x))


def sqrt(x):
    x = float(x)
    return F(math.sqrt(x)) if x >= 0 else F('nan')


def linear(t, b, c, d): return c * t / d + b
def in_quad(t, b, c, d): u = t / d; return c * u * u + b
def out_quad(t, b, c, d): u = t / d; return -c * u * (u - F(2)) + b


def in_out_quad(t, b, c, d):
    v = t / (d * F(0.5))
    if v < 1: return c / F(2) * v * v + b
    return -c / F(2) * ((v - F(1)) * (v - F(3)) - F(1)) + b


def in_cubic(t, b, c, d): u = t / d; return c * u * u * u + b
def out_cubic(t, b, c, d): w = t / d - F(1); return c * (w * w * w + F(1)) + b


def in_out_cubic(t, b, c, d):
    v = t / (d * F(0.5))
    if v < 1: return c / F(2) * v * v * v + b
    w = v - F(2); return c / F(2) * (w * w * w + F(2)) + b


def in_quart(t, b, c, d): u = t / d; return c * u * u * u * u + b
def out_quart(t, b, c, d): w = t / d - F(1); return -c * (w * w * w * w - F(1)) + b


def in_out_quart(t, b, c, d):
    v = t / (d * F(0.5))
    if v < 1: return c / F(2) * v * v * v * v + b
    w = v - F(2); return -c / F(2) * (w * w * w * w - F(2)) + b


def in_quint(t, b, c, d): u = t / d; return c * u * u * u * u * u + b
def out_quint(t, b, c, d): w = t / d - F(1); return c * (w * w * w * w * w + F(1)) + b


def in_out_quint(t, b, c, d):
    v = t / (d * F(0.5))
    if v < 1: return c / F(2) * v * v * v * v * v + b
    w = v - F(2); return c / F(2) * (w * w * w * w * w + F(2)) + b


def in_sine(t, b, c, d): return c - c * cos(t / d * HALF_PI) + b
def out_sine(t, b, c, d): return c * sin(t / d * HALF_PI) + b
def in_out_sine(t, b, c, d): return -c / F(2) * (cos(PI * t / d) - F(1)) + b


def in_expo(t, b, c, d):
    if t == 0: return b
    return c * pow2(F(10) * (t / d - F(1))) + b


def out_expo(t, b, c, d):
    if t == d: return b + c
    return c * (F(1) - pow2(F(-10) * (t / d))) + b


def in_out_expo(t, b, c, d):
    if t == 0: return b
    if t == d: return b + c
    v = t / (d * F(0.5))
    if v < 1: return c / F(2) * pow2(F(10) * (v - F(1))) + b
    return c / F(2) * (F(2) - pow2(F(-10) * (v - F(1)))) + b


def in_circ(t, b, c, d): u = t / d; return -c * (sqrt(F(1) - u * u) - F(1)) + b
def out_circ(t, b, c, d): w = t / d - F(1); return c * sqrt(F(1) - w * w) + b


def in_out_circ(t, b, c, d):
    v = t / (d * F(0.5))
    if v < 1: return -c / F(2) * (sqrt(F(1) - v * v) - F(1)) + b
    w = v - F(2); return c / F(2) * (sqrt(F(1) - w * w) + F(1)) + b


def in_elastic(t, b, c, d):
    if t == 0: return b
    u = t / d
    if u == 1: return b + c
    p = d * F(0.3); s = p / F(4); w = u - F(1)
    return -c * pow2(F(10) * w) * sin((w * d - s) * TWO_PI / p) + b


def out_elastic(t, b, c, d):
    if t == 0: return b
    u = t / d
    if u == 1: return b + c
    p = d * F(0.3); s = p / F(4)
    return c * pow2(F(-10) * u) * sin((u * d - s) * TWO_PI / p) + c + b


def in_out_elastic(t, b, c, d):
    if t == 0: return b
    v = t / (d * F(0.5))
    if v == 2: return b + c
    p = d * F(0.45000002); s = p / F(4); w = v - F(1)
    if v < 1: return -c / F(2) * pow2(F(10) * w) * sin((w * d - s) * TWO_PI / p) + b
    return c / F(2) * pow2(F(-10) * w) * sin((w * d - s) * TWO_PI / p) + c + b


def in_back(t, b, c, d): u = t / d; return c * u * u * (F(2.70158) * u - F(1.70158)) + b
def out_back(t, b, c, d): w = t / d - F(1); return c * (w * w * (F(2.70158) * w + F(1.70158)) + F(1)) + b


def in_out_back(t, b, c, d):
    v = t / (d * F(0.5))
    if v < 1: return c / F(2) * v * v * (F(3.5949094) * v - F(2.5949094)) + b
    w = v - F(2); return c / F(2) * (w * w * (F(3.5949094) * w + F(2.5949094)) + F(2)) + b


def out_bounce(t, b, c, d):
    u = t / d
    if u < F(0.36363637): return c * (F(7.5625) * u * u) + b
    if u < F(0.72727275): w = u - F(0.54545456); return c * (F(7.5625) * w * w + F(0.75)) + b
    if u < F(0.90909094): w = u - F(0.8181818); return c * (F(7.5625) * w * w + F(0.9375)) + b
    w = u - F(0.95454544); return c * (F(7.5625) * w * w + F(0.984375)) + b


def in_bounce(t, b, c, d): return c - out_bounce(d - t, F(0), c, d) + b


def in_out_bounce(t, b, c, d):
    if t < d / F(2): return (c - out_bounce(d - t * F(2), F(0), c, d)) * F(0.5) + b
    return out_bounce(t * F(2) - d, F(0), c, d) * F(0.5) + c * F(0.5) + b


CURVES = [
    ("linear", linear), ("easeInQuad", in_quad), ("easeOutQuad", out_quad), ("easeInOutQuad", in_out_quad),
    ("easeInCubic", in_cubic), ("easeOutCubic", out_cubic), ("easeInOutCubic", in_out_cubic),
    ("easeInQuart", in_quart), ("easeOutQuart", out_quart), ("easeInOutQuart", in_out_quart),
    ("easeInQuint", in_quint), ("easeOutQuint", out_quint), ("easeInOutQuint", in_out_quint),
    ("easeInSine", in_sine), ("easeOutSine", out_sine), ("easeInOutSine", in_out_sine),
    ("easeInExpo", in_expo), ("easeOutExpo", out_expo), ("easeInOutExpo", in_out_expo),
    ("easeInCirc", in_circ), ("easeOutCirc", out_circ), ("easeInOutCirc", in_out_circ),
    ("easeInElastic", in_elastic), ("easeOutElastic", out_elastic), ("easeInOutElastic", in_out_elastic),
    ("easeInBack", in_back), ("easeOutBack", out_back), ("easeInOutBack", in_out_back),
    ("easeInBounce", in_bounce), ("easeOutBounce", out_bounce), ("easeInOutBounce", in_out_bounce),
]


def h(x): return float(F(x)).hex()


def main():
    np.seterr(all="ignore")
    durations = [F(1), F(0.35), F(2.5)]
    pairs = [(F(0), F(1)), (F(2), F(-3)), (F(-1.5), F(0.25)), (F(10), F(0))]
    steps = 64
    out = sys.stdout
    for name, fn in CURVES:
        for d in durations:
            for b, c in pairs:
                for i in range(steps + 1):
                    t = F(d * F(i) / F(steps))
                    out.write(f"{name},{h(t)},{h(b)},{h(c)},{h(d)},{h(fn(t, b, c, d))}\n")
                # a little outside the curve's span: the formulas extrapolate
                for t in (F(-0.1) * d, F(1.1) * d):
                    out.write(f"{name},{h(t)},{h(b)},{h(c)},{h(d)},{h(fn(F(t), b, c, d))}\n")


if __name__ == "__main__":
    main()
