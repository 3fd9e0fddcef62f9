/*
 * Checks the hash function against known digests, then how the data files are located and
 * recognised. The Lookup tests fill three temporary directories with copies of the shipped files,
 * or with directories of the same names, and pass them to FindDataFiles in search order. What
 * comes back tells where each file was found, its hash and its content, from which the tests ask
 * whether the output table is the shipped one. The last test fixes the search order derived from
 * the program's directory.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "datalocation.h"
#include "sha256.h"

namespace {

namespace fs = std::filesystem;
using namespace tavolin;

TEST(Sha256, PublishedTestVectors)
{
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first padded block.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15625 blocks of 64, so the padding needs a block of its own.
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Three places; each test puts the data files (or directories of their names) into some.
class Lookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("tavolin-lookup-" + std::to_string(::getpid()));
        for (const char* p : {"first", "second", "third"})
            fs::create_directories(root / p);
    }
    void TearDown() override { fs::remove_all(root); }

    // copy_file without options reports an existing target as an error, so a test may put a given
    // file into a place once; later changes go through an ofstream.
    void Put(const char* place, const char* name)
    {
        fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / name, root / place / name);
    }
    // The order matters: it is the order of the search.
    std::vector<fs::path> Places() const { return {root / "first", root / "second", root / "third"}; }

    fs::path root;
};

// The two files are looked up independently. The second place holds both, yet the output table
// must come from the first, which leaves the pair split between two places.
TEST_F(Lookup, EachFileComesFromTheFirstPlaceThatHoldsIt)
{
    Put("first", kOutputFileName);
    Put("second", kAttenuationFileName);
    Put("second", kOutputFileName);
    Put("third", kAttenuationFileName);
    const FoundDataFiles found = FindDataFiles(Places());
    ASSERT_TRUE(found.AllFound());
    ASSERT_FALSE(found.error) << found.error->Message();
    EXPECT_EQ(*found.output.path, root / "first" / kOutputFileName);
    EXPECT_EQ(*found.attenuation.path, root / "second" / kAttenuationFileName);
    EXPECT_TRUE(found.FromDifferentPlaces());
    EXPECT_TRUE(IsShippedOutputTable(found.output.sha256)) << found.output.sha256;
}

TEST_F(Lookup, ADirectoryOfTheNameIsPassedOverAndNamedWhenNothingElseIsFound)
{
    fs::create_directory(root / "first" / kAttenuationFileName);
    Put("second", kAttenuationFileName);
    // Nothing but this directory carries the output file's name, so that file stays missing and
    // the message must explain what was met instead. The attenuation file was found in the second
    // place and must not be reported as missing.
    fs::create_directory(root / "first" / kOutputFileName);
    const FoundDataFiles found = FindDataFiles(Places());
    ASSERT_TRUE(found.attenuation.path);
    EXPECT_EQ(*found.attenuation.path, root / "second" / kAttenuationFileName);
    EXPECT_FALSE(found.output.path);
    const std::string message = MissingDataFilesMessage(found);
    EXPECT_NE(message.find("データファイル default-output.op が見つかりません"), std::string::npos) << message;
    EXPECT_EQ(message.find("Mus2018.dat が"), std::string::npos) << message;
    EXPECT_NE(message.find((root / "first" / kOutputFileName).string() + " はファイルではなくディレクトリです"),
              std::string::npos)
        << message;
}

TEST_F(Lookup, AnEditedOutputTableIsNotTheShippedOne)
{
    Put("first", kAttenuationFileName);
    Put("first", kOutputFileName);
    std::string text;
    ASSERT_FALSE(ReadWholeFile(root / "first" / kOutputFileName, text));
    const std::size_t at = text.find("5.5750e-06");
    ASSERT_NE(at, std::string::npos);
    // Changes one digit and keeps the length at 10 characters, so the file's size cannot give the
    // edit away. The ASSERT above matters because replace throws when the position is npos.
    text.replace(at, 10, "5.5751e-06");
    std::ofstream(root / "first" / kOutputFileName, std::ios::binary) << text;
    const FoundDataFiles found = FindDataFiles(Places());
    ASSERT_FALSE(found.error) << found.error->Message();
    EXPECT_FALSE(IsShippedOutputTable(found.output.sha256));
    EXPECT_FALSE(IsShippedOutputTable(found.files.output));
    EXPECT_FALSE(found.FromDifferentPlaces());
}

// The added carriage returns and the extra final line change the bytes and so the hash, which
// makes the check by hash fail. The check on the content that was read must still recognise the
// table.
TEST_F(Lookup, TheShippedTableSavedWithOtherLineEndsIsStillTheShippedOne)
{
    Put("first", kAttenuationFileName);
    Put("first", kOutputFileName);
    std::string text;
    ASSERT_FALSE(ReadWholeFile(root / "first" / kOutputFileName, text));
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(root / "first" / kOutputFileName, std::ios::binary) << crlf << "\r\n";
    const FoundDataFiles found = FindDataFiles(Places());
    ASSERT_FALSE(found.error) << found.error->Message();
    EXPECT_FALSE(IsShippedOutputTable(found.output.sha256));
    EXPECT_TRUE(IsShippedOutputTable(found.files.output));
}

TEST(DataSearchPath, WorkingDirectoryThenInstalledDataThenBesideTheProgram)
{
    const auto places = DataSearchPath("/opt/tavolin/bin");
    ASSERT_EQ(places.size(), 3u);
    // An empty path joined with a file name leaves the bare name, which resolves against the
    // working directory.
    EXPECT_EQ(places[0], fs::path());
    // The installed data directory is reached from the parent of the program's directory:
    // /opt/tavolin/bin leads to /opt/tavolin/share/tavolin.
    EXPECT_EQ(places[1], fs::path("/opt/tavolin/share/tavolin"));
    EXPECT_EQ(places[2], fs::path("/opt/tavolin/bin"));
}

}  // namespace
