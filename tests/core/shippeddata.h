#pragma once

#include <gtest/gtest.h>

#include "datafiles.h"
#include "datalocation.h"
#include "module1.h"
#include "module1files.h"

// Loads the data files the program ships with into `m`.
inline void LoadShippedData(tavolin::Module1& m)
{
    const auto err = LoadDataFiles(m, TAVOLIN_DATA_DIR);
    ASSERT_FALSE(err) << err->Message();
}

// The data files the program ships with, read once.
inline const tavolin::DataFileSet& ShippedDataFiles()
{
    static const tavolin::DataFileSet files = [] {
        tavolin::DataFileSet f;
        const auto err = tavolin::ReadDataFiles(TAVOLIN_DATA_DIR, f);
        EXPECT_FALSE(err) << err->Message();
        return f;
    }();
    return files;
}
