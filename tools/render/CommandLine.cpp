/*
 * Holds the help text and turns the argument list into Options. parse walks the arguments left to
 * right, and each flag that needs a value consumes the next argument. Parameter flags listed in
 * ParameterOptions are stored as typed for later checking. Tempo, rate and block are checked
 * against CommandLine.h's ranges at once, paths go through UserPaths, and any argument not
 * starting with a dash is kept as a file. It stops at the first refusal, leaving the reason in
 * error.
 */
#include "CommandLine.h"

#include "OptionTexts.h"
#include "ParameterOptions.h"
#include "UserPaths.h"

#include <algorithm>

namespace CommandLine
{
const char* const usage = R"(vantrel-render: render audio through the Vantrel VST3 plug-in, loaded as a DAW loads it.

Usage: vantrel-render [options] [input.wav [output.wav]]

Without an input file, renders the built-in example (plucked notes that become swells) and
writes example-input.wav, example-output.wav and example.png into the --out-dir folder.
With a mono or stereo WAV or AIFF input, writes output.wav (default: <input>-vantrel.wav) and a
PNG beside it. The input, the output and the PNG must be three different files; an existing
output is replaced only if it is a regular file, and only once the new one is complete.

Options (parameter values as the plug-in shows them; anything else is refused):
  --sync on|off         tempo-synced segments (default on)
  --division NAME       segment length when synced, one of the plug-in's names exactly:
                        1/64 T, 1/64, 1/64 D, ... 1/2 D, 1 BAR, 2 BARS (default 1/4)
  --time-free MS        segment length when not synced, 20 to 2000, e.g. 150 or "150 ms" (default 200)
  --filter CUTOFF       low-pass cutoff, 20 Hz to 20 kHz, e.g. 500, "500 Hz", "2 kHz", or OFF (default OFF)
  --mix PERCENT         dry/wet mix, 0 to 100, e.g. 50 or 50% (default 100: reversed signal only)
  --tempo BPM           host tempo reported to the plug-in, 20 to 999 (default 120)
  --sample-rate HZ      processing rate, a whole number from 8000 to 384000 (default: the input's
                        rate, or 48000 for the example); an input at another rate is resampled first
  --block SAMPLES       host block size, a whole number from 1 to 65536 (default 512)
  --out-dir DIR         where the example files go (default: current folder)
  --picture FILE        where the PNG goes (default: beside the output)
  --no-picture          write no PNG
  --plugin PATH         the Vantrel.vst3 bundle to load (default: $VANTREL_VST3, else this build's)
  --help                show this text

Input files are read at 8000 to 384000 Hz. Exit status: 0 done, 1 failed, 2 bad option.
)";

bool parse (int argc, char** argv, Options& options, juce::String& error)
{
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i)
    {
        const auto argument = juce::String (juce::CharPointer_UTF8 (argv[i]));

        // Takes the next argument as this flag's value and moves i past it, so a value such as
        // "-5" is never read as a flag; at the end of the list it gives an empty text.
        const auto value = [&]() -> juce::String
        {
            if (i + 1 >= argc)
                return {};

            return juce::String (juce::CharPointer_UTF8 (argv[++i]));
        };

        // A missing value and an empty one typed as "" are refused alike: "--tempo" as the last
        // argument gives "--tempo needs a value".
        const auto needsValue = [&] (const juce::String& text)
        {
            if (text.isEmpty())
                error = argument + " needs a value";

            return text.isNotEmpty();
        };

        // Parameter flags match only exactly as spelled in the table.
        const auto isParameterOption = std::any_of (std::begin (ParameterOptions::options), std::end (ParameterOptions::options),
                                                    [&] (const auto& option) { return argument == option.flag; });

        if (isParameterOption)
        {
            const auto text = value();

            if (! needsValue (text))
                return false;

            // A repeated flag replaces the earlier text, so the last one given counts.
            options.parameterTexts.set (argument, text);
        }
        else if (argument == "--tempo" || argument == "--sample-rate" || argument == "--block")
        {
            const auto text = value();

            if (! needsValue (text))
                return false;

            // Parses the text as a number within [minimum, maximum], whole if asked and with one
            // of the given units allowed; a refusal names what is accepted, e.g. "--block 0" gives
            // "--block takes a whole number of samples from 1 to 65536, not "0"".
            const auto number = [&] (double minimum, double maximum, bool whole, const char* accepted,
                                     const juce::StringArray& units = {})
            {
                const auto result = OptionTexts::readNumberIn (text, minimum, maximum, whole, units);

                if (! result)
                    error = argument + " takes " + accepted + ", not \"" + text + "\"";

                return result;
            };

            if (argument == "--tempo")
            {
                const auto tempo = number (minimumTempo, maximumTempo, false, "20 to 999 BPM");

                if (! tempo)
                    return false;

                // A later --tempo, like a later --sample-rate or --block, overwrites this value.
                options.tempo = *tempo;
            }
            else if (argument == "--sample-rate")
            {
                // The rate may carry "Hz", so "44100 Hz" is read as 44100.
                const auto rate = number (minimumSampleRate, maximumSampleRate, true,
                                          "a whole number of Hz from 8000 to 384000", { "Hz" });

                if (! rate)
                    return false;

                options.sampleRate = *rate;
            }
            else
            {
                const auto block = number (1.0, (double) maximumBlockSize, true, "a whole number of samples from 1 to 65536");

                if (! block)
                    return false;

                // The cast is exact: the value was checked whole and within 1 to 65536.
                options.blockSize = (int) *block;
            }
        }
        else if (argument == "--out-dir" || argument == "--picture" || argument == "--plugin")
        {
            const auto text = value();

            if (! needsValue (text))
                return false;

            // Paths are converted from the typed text by UserPaths::fromArgument, with nothing
            // else checked here.
            if (argument == "--out-dir")        options.outDir = UserPaths::fromArgument (text);
            else if (argument == "--picture")   options.picture = UserPaths::fromArgument (text);
            else                                options.plugin = UserPaths::fromArgument (text);
        }
        else if (argument == "--no-picture")
        {
            // Only clears the flag; a --picture path given as well stays set in options.
            options.writePicture = false;
        }
        else if (argument.startsWith ("-"))
        {
            // Any other argument led by a dash is unknown, a lone "-" included.
            error = "unknown option " + argument;
            return false;
        }
        else
        {
            // Files are kept in the order given: the input first, then the output.
            options.files.push_back (UserPaths::fromArgument (argument));
        }
    }

    // Checked after the loop, so a refused option anywhere is reported before too many files.
    if (options.files.size() > 2)
    {
        error = "at most an input and an output file";
        return false;
    }

    return true;
}
}
