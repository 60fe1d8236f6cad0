/*
 * Feeds word lists through the service's argument parser and checks the options it fills in, the
 * key derived from them and the exact text of each refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/testservice/Service.h"

namespace {

bool parse(std::vector<std::string> words, testservice::Options* options, std::string* error)
{
    // The parser is given a full argument vector, so the program's name goes in front. This comes
    // before the pointers are taken, because inserting afterwards could move the strings and leave
    // `argv` dangling.
    words.insert(words.begin(), "testservice");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    return testservice::ParseArguments(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(TestServiceArguments, FolderAddressAndModes)
{
    testservice::Options options;
    std::string error;
    ASSERT_TRUE(parse({"svc", "--address", "127.0.0.10", "--mode", "silent", "--mode", "split"}, &options, &error))
        << error;
    EXPECT_EQ(options.dir, "svc");
    EXPECT_EQ(options.address, "127.0.0.10");
    EXPECT_TRUE(options.HasMode("silent"));
    EXPECT_TRUE(options.HasMode("split"));
    // A mode matches as a whole word: "sil" is not found in "silent".
    EXPECT_FALSE(options.HasMode("sil"));
}

TEST(TestServiceArguments, TakesTheTitlesKey)
{
    testservice::Options options;
    std::string error;
    ASSERT_TRUE(parse({"svc", "--key", "Rink42"}, &options, &error)) << error;
    EXPECT_EQ(options.key, "Rink42");
    EXPECT_EQ(testservice::SecretKey(options), "Rink42");
    // An option that ends the list has no value to take, and the parse fails rather than keeping
    // an empty key.
    EXPECT_FALSE(parse({"svc", "--key"}, &options, &error));
    EXPECT_EQ(error, "--key needs a value");
}

TEST(TestServiceArguments, RefusesWhatItDoesNotKnow)
{
    const struct {
        std::vector<std::string> words;
        const char* error;
    } cases[] = {
        {{}, "no service folder given"},
        {{"--address", "127.0.0.9"}, "no service folder given"},
        {{"svc", "--mode"}, "--mode needs a value"},
        {{"svc", "--port", "1"}, "unknown argument --port"},
    };
    // Options and error are made anew for each case, so a text left by one refusal cannot satisfy
    // the next.
    for (const auto& c : cases) {
        testservice::Options options;
        std::string error;
        EXPECT_FALSE(parse(c.words, &options, &error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
