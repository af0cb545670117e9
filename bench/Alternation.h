#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

/**
    Two subjects timed in alternation within one benchmark, so that both see the same machine:
    other work on it (load from other processes, frequency changes) slows both sides of a round
    alike instead of one benchmark more than another that ran seconds earlier.

    Every benchmark iteration is one round: each subject runs `repeats` times, the first one first
    in even rounds and second in odd ones. Each round gives one ratio of the two times per unit of
    work (sample or block); the counters report the median ratio and its quartiles over all rounds
    of the final run, and each subject's median time per unit.
*/
namespace Alternation
{
    struct Side
    {
        double unitsPerRun = 1.0;
        std::vector<double> secondsPerUnit;
    };

    inline double quantile (std::vector<double> values, double q)
    {
        if (values.empty())
            return 0.0;

        const auto index = (size_t) (q * (double) (values.size() - 1) + 0.5);
        std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) index, values.end());
        return values[index];
    }

    template <typename Subject>
    double secondsPerUnit (Subject& subject, int repeats, double unitsPerRun)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < repeats; ++i)
            subject();

        benchmark::ClobberMemory();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count() / ((double) repeats * unitsPerRun);
    }

    struct Quartiles
    {
        double q1 = 0.0, median = 0.0, q3 = 0.0;
    };

    inline Quartiles quartilesOf (const std::vector<double>& values)
    {
        return { quantile (values, 0.25), quantile (values, 0.5), quantile (values, 0.75) };
    }

    /** Runs the rounds and sets the counters `ratio` (numerator / denominator, median), `q1`, `q3`
        and `<name>Ns`, each side's median nanoseconds per unit. Returns the quartiles of the
        numerator's seconds per unit, for figures derived from them. */
    template <typename Numerator, typename Denominator>
    Quartiles compare (benchmark::State& state, int repeats,
                    const char* numeratorName, Numerator&& numerator, double numeratorUnits,
                    const char* denominatorName, Denominator&& denominator, double denominatorUnits)
    {
        // Each side once before timing, so that both start with warm caches.
        numerator();
        denominator();

        std::vector<double> ratios, top, bottom;
        ratios.reserve ((size_t) state.max_iterations);
        top.reserve ((size_t) state.max_iterations);
        bottom.reserve ((size_t) state.max_iterations);

        for (auto _ : state)
        {
            double a = 0.0, b = 0.0;

            if (ratios.size() % 2 == 0)
            {
                a = secondsPerUnit (numerator, repeats, numeratorUnits);
                b = secondsPerUnit (denominator, repeats, denominatorUnits);
            }
            else
            {
                b = secondsPerUnit (denominator, repeats, denominatorUnits);
                a = secondsPerUnit (numerator, repeats, numeratorUnits);
            }

            top.push_back (a);
            bottom.push_back (b);
            ratios.push_back (a / b);
        }

        const auto ratio = quartilesOf (ratios);
        state.counters["ratio"] = ratio.median;
        state.counters["q1"] = ratio.q1;
        state.counters["q3"] = ratio.q3;

        const auto numeratorTimes = quartilesOf (top);
        state.counters[std::string (numeratorName) + "Ns"] = numeratorTimes.median * 1.0e9;
        state.counters[std::string (denominatorName) + "Ns"] = quantile (bottom, 0.5) * 1.0e9;
        return numeratorTimes;
    }
}
