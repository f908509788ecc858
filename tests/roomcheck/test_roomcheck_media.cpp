/*
 * Checks CheckMediaDecoding three ways. The development server's sample clip must decode. 100000
 * bytes of 'G' must fail within the time limit, naming the file. A missing file must be reported
 * as missing.
 */
#include "roomcheck/Probes.h"

#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempFolder.h"

namespace lodgeview::roomcheck {
namespace {

using namespace std::chrono_literals;
using test::TempFolder;
using ::testing::HasSubstr;

TEST(MediaCheck, DecodesTheClipOrSaysWhatFailed)
{
    // 5000 ms is the budget the decoder gets for the clip.
    const CheckResult decoded = CheckMediaDecoding(std::string(LODGEVIEW_DEVSERVER_MEDIA) + "/ad.ts", 5000ms);
    EXPECT_TRUE(decoded.ok) << decoded.detail;
    TempFolder folder;
    folder.Put("broken.ts", std::string(100000, 'G'));
    const auto start = std::chrono::steady_clock::now();
    const CheckResult broken = CheckMediaDecoding(folder.Path("broken.ts"), 3000ms);
    // The 3000 ms limit plus 1 s of slack bounds how long the failed decode may take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4000ms);
    EXPECT_FALSE(broken.ok);
    EXPECT_THAT(broken.detail, HasSubstr("neither pictures nor sound decoded from " + folder.Path("broken.ts")));
    EXPECT_THAT(CheckMediaDecoding(folder.Path("none.ts"), 3000ms).detail, HasSubstr("none.ts is missing"));
}

} // namespace
} // namespace lodgeview::roomcheck
