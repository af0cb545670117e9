#pragma once

#include "HostFixture.h"
#include "hostkit/Vst3Module.h"

#include <gtest/gtest.h>

/**
    The built bundle's module, opened once for a suite the way a host scans it, and fresh
    instances of it. Opening and closing the module per test would restart the client's message
    thread every time, which is not what a host does.
*/
class Vst3ModuleTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::String error;
        module = Vst3Module::open (PluginLocation::moduleBinary (bundleUnderTest()), error).release();
        ASSERT_NE (module, nullptr) << error;
    }

    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        if (module == nullptr)
            GTEST_SKIP() << "module not loaded";
    }

    static std::unique_ptr<Vst3Module::Instance> makeInstance()
    {
        juce::String error;
        auto instance = module->createInstance (error);

        if (instance == nullptr)
            throw std::runtime_error (error.toStdString());

        return instance;
    }

    static inline Vst3Module* module = nullptr;
};
