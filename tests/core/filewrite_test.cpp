/*
 * Exercises WriteWholeFile on real files in a temporary directory. Successful writes must replace
 * the content while keeping permissions and symbolic links. Failing ones must return a message
 * with the path and the system's reason, and leave the old file as it was. After both kinds the
 * directory listing is compared, so a forgotten temporary file fails the test.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filewrite.h"

namespace {

namespace fs = std::filesystem;
using namespace tavolin;

// A file that cannot be opened reads as an empty string, so a missing file shows as a content
// mismatch.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tavolin-filewrite-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The names in the directory: a failed or finished write leaves no temporary file behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

TEST_F(WholeFile, ReplacesTheOldFileKeepingItsPermissionsAndLinks)
{
    const fs::path file = dir / "spectrum.csv";
    // The old text is longer than the new one, so a write that did not truncate or replace it
    // would leave a visible tail.
    std::ofstream(file) << "an older and longer text than the new one\n";
    ::chmod(file.c_str(), 0640);
    ASSERT_FALSE(WriteWholeFile(file, "new\n"));
    EXPECT_EQ(Bytes(file), "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link is written through: it stays a link, and the file it names has the new text.
    fs::create_symlink("spectrum.csv", dir / "link.csv");
    ASSERT_FALSE(WriteWholeFile(dir / "link.csv", "through the link\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(Bytes(file), "through the link\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.csv", "spectrum.csv"}));
}

TEST_F(WholeFile, AFailedWriteNamesTheFileAndReasonAndLeavesTheOldFile)
{
    const std::string old = "the old file\n";
    const std::string big(64 * 1024, 'x');
    struct Case {
        const char* name;
        std::function<fs::path()> setUp;
        std::string bytes;
        int error;
        std::vector<std::string> names;  // the directory afterwards
    };
    const Case cases[] = {
        {"missing directory", [&] { return dir / "missing" / "s.csv"; }, "text", ENOENT, {}},
        {"a directory of that name",
         [&] {
             fs::create_directories(dir / "s.csv" / "inside");
             return dir / "s.csv";
         },
         "text", EISDIR, {"s.csv"}},
        // A file size limit stops the write part-way, as a full disk does.
        {"file size limit",
         [&] {
             std::ofstream(dir / "s.csv") << old;
             return dir / "s.csv";
         },
         big, EFBIG, {"s.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory because the names afterwards must match its
        // list exactly.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path path = c.setUp();
        const bool limited = c.error == EFBIG;
        rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write fails with EFBIG instead.
        auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
        if (limited) {
            rlimit small = saved;
            // Lowers the soft limit alone; with the hard limit unchanged, the saved value can be
            // restored without privileges. The 64 KiB text then fails after at most 4096 bytes.
            small.rlim_cur = 4096;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const auto message = WriteWholeFile(path, c.bytes);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // Limit and signal handling are process-wide, so both are restored before the ASSERT below
        // can leave the test.
        std::signal(SIGXFSZ, previous);

        ASSERT_TRUE(message);
        EXPECT_EQ(message->Code(), MessageCode::FileCannotWrite);
        EXPECT_EQ(message->Value("file"), path.string());
        EXPECT_EQ(message->Value("reason"), std::strerror(c.error));
        EXPECT_NE(message->Japanese().find(path.string()), std::string::npos) << message->Japanese();
        EXPECT_NE(message->Japanese().find(std::strerror(c.error)), std::string::npos) << message->Japanese();
        EXPECT_EQ(Names(), c.names);
        if (limited) {
            // A part-written text must not have reached the old file.
            EXPECT_EQ(Bytes(path), old);
        }
    }
}

}  // namespace
