#pragma once

#include <gtest/gtest.h>

#include "module1.h"
#include "module1files.h"

// Loads the data files the program ships with into `m`.
inline void LoadShippedData(tavolin::Module1& m)
{
    const auto err = LoadDataFiles(m, TAVOLIN_DATA_DIR);
    ASSERT_FALSE(err) << err->Message();
}
