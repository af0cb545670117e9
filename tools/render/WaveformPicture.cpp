/*
 * Renders input and output audio as two stacked min/max waveform rows on a 1600-pixel-wide image,
 * both scaled to the longer buffer so the rows share one time axis, adds per-second grid lines and
 * labels when a font exists, and encodes the result as PNG into the stream.
 */
#include "WaveformPicture.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    void drawWaveform (juce::Graphics& g, const juce::AudioBuffer<float>& audio, int totalSamples,
                       juce::Rectangle<int> area, juce::Colour colour)
    {
        g.setColour (juce::Colour (0xff20242c));
        g.fillRect (area);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.drawHorizontalLine (area.getCentreY(), (float) area.getX(), (float) area.getRight());

        g.setColour (colour);
        const auto halfHeight = (float) area.getHeight() * 0.5f;

        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Each column covers samples from x*total/width up to (x+1)*total/width; with 48000
            // samples over 1540 columns, column 0 spans 0 to 31. The 64-bit product keeps long
            // buffers from overflowing int.
            const auto start = (int) ((juce::int64) x * totalSamples / area.getWidth());
            // Clamping to this buffer's own length leaves columns past the end of a shorter buffer
            // empty, so its row stops early instead of stretching.
            const auto end = juce::jmin (audio.getNumSamples(), (int) ((juce::int64) (x + 1) * totalSamples / area.getWidth()));

            if (end <= start)
                continue;

            auto range = juce::Range<float>();

            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                range = range.getUnionWith (audio.findMinMax (channel, start, end - start));

            // Peaks are clamped to ±1 so overshoot stays inside the row, and the line is kept at
            // least one pixel tall so silent stretches still show.
            const auto top = (float) area.getCentreY() - juce::jlimit (-1.0f, 1.0f, range.getEnd()) * halfHeight;
            const auto bottom = (float) area.getCentreY() - juce::jlimit (-1.0f, 1.0f, range.getStart()) * halfHeight;
            g.drawVerticalLine (area.getX() + x, top, juce::jmax (bottom, top + 1.0f));
        }
    }
}

void writeWaveformPicture (juce::OutputStream& stream,
                           const juce::AudioBuffer<float>& input,
                           const juce::AudioBuffer<float>& output,
                           double sampleRate)
{
    constexpr int width = 1600, rowHeight = 260, margin = 30;
    juce::Image image (juce::Image::RGB, width, 2 * rowHeight + 3 * margin, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff111317));

    // At least 1 so that empty buffers cause no division by zero in the column and grid
    // arithmetic.
    const auto totalSamples = juce::jmax (input.getNumSamples(), output.getNumSamples(), 1);
    const juce::Rectangle<int> inputArea (margin, margin, width - 2 * margin, rowHeight);
    const auto outputArea = inputArea.translated (0, rowHeight + margin);

    drawWaveform (g, input, totalSamples, inputArea, juce::Colour (0xff4fa3e0));
    drawWaveform (g, output, totalSamples, outputArea, juce::Colour (0xfff0a040));

    g.setColour (juce::Colours::white.withAlpha (0.2f));

    // One line per whole second strictly before the end, placed by its fraction of the longer
    // buffer's length.
    for (int second = 1; second * sampleRate < totalSamples; ++second)
    {
        const auto x = (float) inputArea.getX() + (float) (second * sampleRate / totalSamples) * (float) inputArea.getWidth();
        g.drawVerticalLine ((int) x, (float) inputArea.getY(), (float) outputArea.getBottom());
    }

    // Labels need a font; a machine without any still gets the picture.
    if (! juce::Font::findAllTypefaceNames().isEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (16.0f);
        g.drawText ("Input", inputArea.getX(), 6, 300, 20, juce::Justification::centredLeft);
        g.drawText ("Output through Vantrel", outputArea.getX(), inputArea.getBottom() + 6, 300, 20,
                    juce::Justification::centredLeft);
    }

    juce::PNGImageFormat().writeImageToStream (image, stream);
}
