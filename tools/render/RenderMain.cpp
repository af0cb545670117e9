/*
 * Runs one render from the command line. It reads the options, picks the input (a file, or a
 * generated example signal) and the output paths, and checks those paths. It then reads the input
 * and resamples it if asked, loads the plug-in, and sets its layout and parameters. After the
 * temporary outputs are prepared, it renders with a tail, trims that tail, writes the WAV files
 * and optional picture, commits them together, and prints a summary. fail() prints a single error
 * line and returns the exit code: 2 for a command-line error or an unreadable option value,
 * otherwise 1.
 */
#include "AudioFiles.h"
#include "CommandLine.h"
#include "ExampleSignal.h"
#include "OutputFiles.h"
#include "ParameterOptions.h"
#include "PendingOutputs.h"
#include "SignalCleanup.h"
#include "UserPaths.h"
#include "WaveformPicture.h"

#include "hostkit/PluginHost.h"
#include "hostkit/PluginLocation.h"

#include <iostream>

namespace
{
    // A segment played backwards is heard one segment later, so the render runs on past the
    // input for the longest segment any setting gives: two bars at the tempo, or two seconds.
    // Within the tempo and rate ranges this is at most 24 s at 384 kHz.
    int tailSamples (double sampleRate, double tempo)
    {
        // Two bars are 8 beats of 60 / tempo seconds each. Example: at 120 BPM and 48000 Hz,
        // max(2, 4) = 4 s, giving 192000 + 1 = 192001 samples. At 300 BPM the bars last 1.6 s, so
        // 2 s is used.
        return (int) std::ceil (sampleRate * juce::jmax (2.0, 8.0 * 60.0 / tempo)) + 1;
    }

    /** Sets the parameters the user gave; false with the reason for a value the tool cannot read. */
    bool setParameters (juce::AudioProcessor& plugin, const juce::StringPairArray& texts, juce::String& error)
    {
        // Only the options the user gave are set, in the order of ParameterOptions::options.
        for (const auto& option : ParameterOptions::options)
        {
            if (! texts.containsKey (option.flag))
                continue;

            auto* parameter = PluginHost::findParameter (plugin, option.parameterName);

            if (parameter == nullptr)
            {
                error = "the plug-in has no parameter " + juce::String (option.parameterName);
                return false;
            }

            // An empty text means pluginText() has already filled in error.
            const auto text = ParameterOptions::pluginText (option, *parameter, texts[option.flag], error);

            if (text.isEmpty())
                return false;

            PluginHost::setParameterText (*parameter, text);
        }

        return true;
    }

    int fail (const juce::String& error, int exitCode = 1)
    {
        std::cerr << "vantrel-render: " << error << "\n";
        return exitCode;
    }

    int run (int argc, char** argv)
    {
        CommandLine::Options options;
        juce::String error;

        // Help is looked for before parsing, so --help works even beside arguments that would not
        // parse.
        for (int i = 1; i < argc; ++i)
        {
            if (juce::String (argv[i]) == "--help" || juce::String (argv[i]) == "-h")
            {
                std::cout << CommandLine::usage;
                return 0;
            }
        }

        if (! CommandLine::parse (argc, argv, options, error))
            return fail (error + " (see --help)", 2);

        const auto bundle = ! options.plugin.empty() ? PluginLocation::bundleContaining (UserPaths::forJuce (options.plugin))
                                                     : PluginLocation::resolveBundle (VANTREL_DEFAULT_BUNDLE);

        const auto isExample = options.files.empty();
        // Without input files, the generated signal is also written, so outputs and input both go
        // into outDir.
        const auto inputFile = isExample ? options.outDir / "example-input.wav" : options.files[0];
        const auto outputFile = isExample ? options.outDir / "example-output.wav"
                              : options.files.size() > 1 ? options.files[1]
                                                         : UserPaths::defaultOutput (inputFile);
        const auto pictureFile = ! options.writePicture ? std::filesystem::path()
                               : ! options.picture.empty() ? options.picture
                               : isExample ? options.outDir / "example.png"
                                           : UserPaths::pictureBeside (outputFile);

        // The order in which they are written and put in place.
        std::vector<std::filesystem::path> outputs { outputFile };

        // The order fixes the stream indices used below: 0 is the output, 1 is the example input,
        // and the last entry is the picture.
        if (isExample)
            outputs.push_back (inputFile);

        if (options.writePicture)
            outputs.push_back (pictureFile);

        if (! OutputFiles::check (isExample ? nullptr : &inputFile, outputs, error))
            return fail (error);

        juce::AudioBuffer<float> input;
        // A rate the user did not give starts at 48000; for a file it becomes the file's own rate
        // unless resampling is asked for.
        auto sampleRate = options.sampleRate > 0.0 ? options.sampleRate : 48000.0;

        if (isExample)
        {
            input = makeExampleSignal (sampleRate, options.tempo);
        }
        else
        {
            double fileRate = 0.0;

            if (! AudioFiles::read (inputFile, input, fileRate, error))
                return fail (error);

            // The test is written negated, so a NaN rate fails it too.
            if (! (fileRate >= CommandLine::minimumSampleRate && fileRate <= CommandLine::maximumSampleRate))
                return fail (UserPaths::describe (inputFile) + " is at " + juce::String (fileRate)
                             + " Hz: the tool reads files at 8000 to 384000 Hz");

            if (options.sampleRate > 0.0 && options.sampleRate != fileRate)
            {
                // The resampled length plus the tail is checked before the buffer is made, so an
                // input too long for an int is refused without allocating it.
                if (AudioFiles::resampledLength (input.getNumSamples(), fileRate, sampleRate)
                      > std::numeric_limits<int>::max() - tailSamples (sampleRate, options.tempo))
                    return fail (UserPaths::describe (inputFile) + " is too long to render at " + juce::String (sampleRate) + " Hz");

                input = AudioFiles::resample (input, fileRate, sampleRate);
            }
            else
            {
                sampleRate = fileRate;
            }
        }

        // The sum is taken in 64 bits, so the test below is not defeated by an int overflow.
        const auto renderLength = (juce::int64) input.getNumSamples() + tailSamples (sampleRate, options.tempo);

        if (renderLength > std::numeric_limits<int>::max())
            return fail (UserPaths::describe (inputFile) + " is too long to render");

        auto plugin = PluginHost::load (bundle, sampleRate, options.blockSize, error);

        if (plugin == nullptr)
            return fail (error);

        const auto layout = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

        if (! PluginHost::setMainLayout (*plugin, layout))
            return fail ("the plug-in refused the " + layout.getDescription() + " layout");

        if (! setParameters (*plugin, options.parameterTexts, error))
            return fail (error, 2);

        // Folders and temporary files are made before the render, so that a path that cannot be
        // written fails at once, and a signal from here on finds them to remove.
        SignalCleanup::install();
        PendingOutputs pending;

        if (! pending.prepare (outputs, error))
            return fail (error);

        plugin->prepareToPlay (sampleRate, options.blockSize);

        // The input is followed by silence, so the plug-in's tail after the input can be heard.
        juce::AudioBuffer<float> padded (input.getNumChannels(), (int) renderLength);
        padded.clear();

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            padded.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

        ManualPlayHead playHead;
        playHead.setPlaying (true);
        playHead.setBpm (options.tempo);

        auto output = PluginHost::render (*plugin, playHead, padded, options.blockSize);
        plugin->releaseResources();

        // Keep the tail up to the last audible sample, no shorter than the input.
        auto length = output.getNumSamples();

        // The end is trimmed while the last sample across all channels is below 1e-5, but never
        // shorter than the input. Example: 1000 rendered samples, a 600-sample input and 300
        // silent samples at the end give 700.
        while (length > input.getNumSamples() && output.getMagnitude (length - 1, 1) < 1.0e-5f)
            --length;

        output.setSize (output.getNumChannels(), length, true);
        // padded is cut to the same length, so the picture shows input and output over the same
        // span.
        padded.setSize (padded.getNumChannels(), length, true);

        // A failed write shows when the files are put in place: commit() checks every byte.
        if (! AudioFiles::writeWav (pending.createStream (0), output, sampleRate)
            || (isExample && ! AudioFiles::writeWav (pending.createStream (1), input, sampleRate)))
            return fail ("no WAV file can be written at " + juce::String (sampleRate) + " Hz");

        if (options.writePicture)
            writeWaveformPicture (*pending.createStream (outputs.size() - 1), padded, output, sampleRate);

        if (! pending.commit (error))
            return fail (error);

        std::cout << "Plug-in: " << bundle.getFullPathName() << " (" << plugin->getName() << " "
                  << plugin->getPluginDescription().version << ")\n";
        std::cout << "Settings:";

        // The summary shows the first five of the plug-in's parameters with their current texts.
        for (int i = 0; i < 5; ++i)
        {
            auto* parameter = plugin->getParameters()[i];
            std::cout << (i == 0 ? " " : ", ") << parameter->getName (64) << " " << parameter->getCurrentValueAsText();
        }

        std::cout << "; tempo " << options.tempo << " BPM, " << sampleRate << " Hz, "
                  << output.getNumChannels() << (output.getNumChannels() == 1 ? " channel" : " channels") << "\n";
        std::cout << "Input:   " << UserPaths::describe (inputFile) << "\n";
        std::cout << "Output:  " << UserPaths::describe (outputFile) << "\n";

        if (options.writePicture)
            std::cout << "Picture: " << UserPaths::describe (pictureFile) << "\n";

        return 0;
    }
}

int main (int argc, char** argv)
{
    // JUCE is initialised for the whole run, before run() uses any of it, and shut down when main
    // returns.
    juce::ScopedJuceInitialiser_GUI juce;

    // Memory follows the input's real size, which may still be more than the machine has.
    try
    {
        return run (argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "vantrel-render: not enough memory for this render\n";
        return 1;
    }
}
