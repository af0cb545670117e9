/*
 * Loads the built VST3 bundle through the host kit, asks its controller for the editor view, and
 * checks the size contract a host sees. The fixture opens the module, creates an instance, then
 * creates the view, and releases them in the reverse order. The test expects a fixed 800 by 400
 * view that refuses resizing and rewrites any size request back to its own.
 */
#include "hostkit/HostKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;

/** The editor as the VST3 view a host embeds, reached straight through the SDK's interfaces. */
class EditorView : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        const auto bundle = PluginLocation::resolveBundle (VANTREL_DEFAULT_BUNDLE);
        module = Vst3Module::open (PluginLocation::moduleBinary (bundle), error);
        ASSERT_NE (module, nullptr) << error;
        instance = module->createInstance (error);
        ASSERT_NE (instance, nullptr) << error;
        // owned adopts the reference that createView returns, so the IPtr adds no second one.
        view = owned (instance->controller->createView (Vst::ViewType::kEditor));
        ASSERT_NE (view, nullptr);
    }

    // The view is released first and the module last, because the view's code lives in the
    // module's binary.
    void TearDown() override
    {
        view = nullptr;
        instance.reset();
        module.reset();
    }

    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<Vst3Module::Instance> instance;
    IPtr<IPlugView> view;
};

TEST_F (EditorView, IsAFixed800By400ThatHostsCannotResize)
{
    ViewRect size;
    ASSERT_EQ (view->getSize (&size), kResultTrue);
    EXPECT_EQ (size.getWidth(), 800);
    EXPECT_EQ (size.getHeight(), 400);

    EXPECT_EQ (view->canResize(), kResultFalse);

    // A host that asks anyway is told the editor's own size.
    for (const auto& [width, height] : { std::pair { 1000, 500 }, { 400, 200 }, { 800, 600 } })
    {
        ViewRect request (0, 0, width, height);
        // checkSizeConstraint rewrites the rectangle in place, so the test reads the answer back
        // from the request.
        view->checkSizeConstraint (&request);
        EXPECT_EQ (request.getWidth(), 800) << width << " x " << height;
        EXPECT_EQ (request.getHeight(), 400) << width << " x " << height;
    }
}
} // namespace
