/*
 * Deterministic value noise: an integer hash gives each lattice point a value in 0..1, value()
 * blends the four surrounding points with smoothstep weights, and fbm sums octaves of rising
 * frequency and falling amplitude, then normalises the result.
 */
#pragma once

#include <cmath>
#include <cstdint>

/** Deterministic value noise, so that every run of the generator paints the same pixels. */
namespace Noise
{
    inline float hash (int x, int y, uint32_t seed)
    {
        auto h = (uint32_t) x * 0x8da6b343u ^ (uint32_t) y * 0xd8163841u ^ seed * 0xcb1ab31fu;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        /* Keeps the low 24 bits and divides by their maximum, which gives a value in 0..1. */
        return (float) (h & 0xffffffu) / (float) 0xffffffu;
    }

    /* Smoothstep weighting: t = 0.5 gives 0.5, and the slope is zero at 0 and at 1. */
    inline float smooth (float t) { return t * t * (3.0f - 2.0f * t); }

    inline float value (float x, float y, uint32_t seed)
    {
        const auto x0 = (int) std::floor (x), y0 = (int) std::floor (y);
        const auto fx = smooth (x - (float) x0), fy = smooth (y - (float) y0);
        const auto a = hash (x0, y0, seed),     b = hash (x0 + 1, y0, seed);
        const auto c = hash (x0, y0 + 1, seed), d = hash (x0 + 1, y0 + 1, seed);
        /* Bilinear blend of the four corners, first along x on both rows and then along y. */
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

    /** Fractal sum of octaves, in 0..1. */
    inline float fbm (float x, float y, uint32_t seed, int octaves = 5)
    {
        float sum = 0.0f, amplitude = 0.5f, total = 0.0f;

        for (int i = 0; i < octaves; ++i)
        {
            /* Each octave takes its own seed offset, so the octaves do not line up on the lattice. */
            sum += amplitude * value (x, y, seed + (uint32_t) i * 101u);
            total += amplitude;
            x *= 2.03f;
            y *= 2.03f;
            amplitude *= 0.5f;
        }

        /* Dividing by the summed amplitudes keeps the result in 0..1; five octaves give a total of
           0.96875. */
        return sum / total;
    }
}
