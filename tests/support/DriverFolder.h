// The headless driver run as a program, in a temporary folder of its own with
// the build's generated dat/ beside it, as its tests run it.
#pragma once

#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class TDriverFolder : public ::testing::Test {
protected:
    TTempFolder folder;
    void SetUp() override
    {
        std::filesystem::create_directory_symlink(std::filesystem::path(KORVALEN_BUILD_DIR) / "dat", folder / "dat");
    }
    // Runs the driver in the folder, bounded in time; its stderr is kept.
    TRun Sim(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {KORVALEN_SIM};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(all, folder.Path(), std::chrono::seconds(120));
    }
    std::string File(const std::string& name) { return ReadWholeFile(folder / name); }
    std::string Path(const std::string& name) { return (folder / name).string(); }
};
