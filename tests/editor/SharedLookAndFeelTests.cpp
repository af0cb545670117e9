#include "EditorFixture.h"
#include "SnapshotChecks.h"

namespace
{
using namespace SnapshotChecks;

/** Two plug-in instances in one host process, each with its window open. */
struct Instance
{
    QMVantrelReverseEffectAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };

    ~Instance() { close(); }

    // As a host closes the window: the processor is told first, then the editor goes.
    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    juce::Slider& filterKnob() const { return *dynamic_cast<juce::Slider*> (editor->getChildComponent (3)); }
};

TEST (TwoEditors, ShareTheLookAndFeelAndOutliveEachOther)
{
    auto first = std::make_unique<Instance>();
    Instance second;

    EXPECT_EQ (&first->editor->getLookAndFeel(), &second.editor->getLookAndFeel());

    first->close();
    first.reset();

    auto& filter = *second.processor.valueTreeState.getParameter (ParameterIds::filter);
    filter.setValueNotifyingHost (filter.convertTo0to1 (1000.0f));
    EXPECT_NEAR (second.filterKnob().getValue(), 1000.0, 0.01);

    const auto image = second.editor->createComponentSnapshot (second.editor->getLocalBounds());
    EXPECT_EQ (checkKnob (image, filterKnob, second.filterKnob()), "");
    EXPECT_EQ (checkKnob (image, mixKnob, *dynamic_cast<juce::Slider*> (second.editor->getChildComponent (4))), "");
}
} // namespace
