// The sample files of the download, read as the program reads them: the sample 方案 is a 方案 whose
// every key and value the reader understands (written back, it gives the same bytes), carrying the
// lines of the sample content.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/content_encoding.h"
#include "content/scheme_file.h"
#include "tests/unit/content_fakes.h"

namespace ulmora {
namespace {

std::string ReadFile(const std::string& relative) {
    std::ifstream in(std::string(ULMORA_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ReleaseSamples, TheSampleScheme_ShouldReadWholeAndWriteBackTheSameBytes) {
    const std::string bytes = ReadFile("tools/release/示例方案.ulmora");
    const SchemeRead read = ReadScheme(bytes, [](std::string_view b) { return testing::FromGbk(b); });
    ASSERT_TRUE(read.isScheme);
    EXPECT_EQ(read.leftOut, 0u);
    // A value the reader did not understand would come back as its default, and differently.
    EXPECT_EQ(WriteScheme(read.scheme).bytes, bytes);
    EXPECT_FALSE(read.scheme.target) << "a sample cannot know the user's window";

    std::vector<Text> content;
    const Text text = DecodeUtf8(ReadFile("tools/release/示例内容.txt"));
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(u'\n', at);
        content.push_back(text.substr(at, end - at));
        at = end == Text::npos ? text.size() : end + 1;
    }
    EXPECT_EQ(read.scheme.lines, content);
}

}  // namespace
}  // namespace ulmora
