#pragma once
// The application tests' start: the null video, the graphics library from the
// build folder, and message boxes recorded instead of shown.

#include "2DLib/rdx2d/Rdx2d.h"
#include "kit/MessageBoxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace velmora::test {

class AppStart : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("RDX_VIDEO", "null", 1);
        SetGraphicsLibraryFolder(std::filesystem::path(RDXCORE_PATH).parent_path().string());
    }
    void TearDown() override { SetGraphicsLibraryFolder(""); }

    MessageBoxRecorder m_boxes;
};

} // namespace velmora::test
