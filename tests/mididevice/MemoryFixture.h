// A fresh memory backend as the process's backend for each test.
#pragma once

#include "mididevice/MemoryBackend.h"

#include <gtest/gtest.h>

class MemoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<MemoryBackend>();
        mem = backend.get();
        setMidiBackend(std::move(backend));
    }
    void TearDown() override { setMidiBackend(nullptr); }

    MemoryBackend *mem = nullptr;
};
