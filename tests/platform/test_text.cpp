/*
 * Checks the integer reader and the bounded whole-file reader. An IntegerSyntax is built by
 * chaining WithSign, SkippingBlanks, Prefix, Base and Clamped, and ReadInteger gives an empty
 * optional whenever the text breaks that syntax or leaves the target type's range. TextToInteger
 * instead follows the C library's strtol rules for a leading number. ReadWholeFile returns a
 * WholeFile whose flags tell a missing file, a non-regular one and one larger than the bound
 * apart, reached here with a temporary folder, a FIFO and /dev/zero.
 */
#include "platform/Text.h"
#include "platform/WholeFile.h"

#include "TempFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace lodgeview {
namespace {

TEST(ReadInteger, EachSyntaxAcceptsWhatItNamesAndNothingElse)
{
    // The default syntax takes base-10 digits only, with no sign and no blanks, and the whole text
    // must be the number.
    const IntegerSyntax digits;
    const IntegerSyntax minus = IntegerSyntax().WithSign(IntegerSign::MinusOnly);
    const IntegerSyntax sign = IntegerSyntax().WithSign(IntegerSign::PlusOrMinus);
    // The first set is skipped before the number and the second after it, so a tab is refused
    // here.
    const IntegerSyntax padded = sign.SkippingBlanks(" ", " ");
    // Prefix reads only the leading number, so "\t 42abc" gives 42, while a blank between the sign
    // and its digits still fails.
    const IntegerSyntax leading = sign.SkippingBlanks(" \t").Prefix();
    const IntegerSyntax hex = IntegerSyntax().Base(16);
    const struct {
        const char* text;
        IntegerSyntax syntax;
        std::optional<int> value; // read as std::int8_t, so that the range ends are short texts
    } cases[] = {
        // empty text and garbage
        {"", digits, std::nullopt},
        {"", leading, std::nullopt},
        {"x", digits, std::nullopt},
        {"12x", digits, std::nullopt},
        {"1.5", digits, std::nullopt},
        {"0012", digits, 12},
        // signs
        {"-1", digits, std::nullopt},
        {"+1", digits, std::nullopt},
        {"-1", minus, -1},
        {"+1", minus, std::nullopt},
        {"+1", sign, 1},
        {"-", sign, std::nullopt},
        {"+", sign, std::nullopt},
        {"+-1", sign, std::nullopt},
        {"--1", sign, std::nullopt},
        {"- 1", leading, std::nullopt},
        // blanks: only the named ones, only where named
        {" 1", digits, std::nullopt},
        {"1 ", digits, std::nullopt},
        {"  -7  ", padded, -7},
        {"\t7", padded, std::nullopt},
        {"7 x", padded, std::nullopt},
        {" ", padded, std::nullopt},
        // the whole text or its leading number
        {"\t 42abc", leading, 42},
        {"-7 8", leading, -7},
        {"abc", leading, std::nullopt},
        // range: out of range is no number, unless clamped
        {"127", digits, 127},
        {"128", digits, std::nullopt},
        {"-128", minus, -128},
        {"-129", minus, std::nullopt},
        {"99999999999999999999", digits, std::nullopt},
        {"300", digits.Clamped(), 127},
        {"-300", minus.Clamped(), -128},
        {"300x", leading.Clamped(), 127},
        {"300x", digits.Clamped(), std::nullopt}, // clamping does not allow garbage
        // another base
        {"7f", hex, 127},
        {"7F", hex, 127},
        {"80", hex, std::nullopt},
        {"0x1", hex, std::nullopt},
    };
    for (const auto& c : cases) {
        // The read value is widened to int so that it compares with the table's optional<int>.
        const std::optional<std::int8_t> read = ReadInteger<std::int8_t>(c.text, c.syntax);
        EXPECT_EQ(read ? std::optional<int>(*read) : std::nullopt, c.value) << '"' << c.text << '"';
    }
}

// A uint16_t takes 0 to 65535. A minus is refused even when the syntax allows signs, while a plus
// is accepted.
TEST(ReadInteger, UnsignedTypesTakeNoMinusAndClampAtTheirEnds)
{
    const IntegerSyntax sign = IntegerSyntax().WithSign(IntegerSign::PlusOrMinus);
    EXPECT_EQ(ReadInteger<std::uint16_t>("65535"), 65535);
    EXPECT_EQ(ReadInteger<std::uint16_t>("65536"), std::nullopt);
    EXPECT_EQ(ReadInteger<std::uint16_t>("-1", sign), std::nullopt);
    EXPECT_EQ(ReadInteger<std::uint16_t>("+1", sign), 1);
    // Clamped saturates an overflowing text at the type's top end, here SIZE_MAX.
    EXPECT_EQ(ReadInteger<std::size_t>("99999999999999999999999", IntegerSyntax().Clamped()), SIZE_MAX);
}

// It skips all six C whitespace characters and allows one sign. Where no digits follow it returns
// 0, and on overflow it saturates at LLONG_MAX or LLONG_MIN.
TEST(ReadInteger, StrtolSyntaxReadsTheLeadingNumberAsTheCLibraryDoes)
{
    const struct {
        const char* text;
        long long value;
    } cases[] = {
        {" \t\n\v\f\r12", 12},
        {"+5", 5},
        {"-5 apples", -5},
        {"apples", 0},
        {"", 0},
        {"-", 0},
        {"+-5", 0},
        {"99999999999999999999", LLONG_MAX},
        {"-99999999999999999999", LLONG_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadWholeFile, ReadsUpToTheBoundAndTellsWhatStoppedIt)
{
    test::TempFolder folder;
    folder.Put("ten", "0123456789");
    // A fixed mode makes the reported mode independent of the umask the file was created under.
    ASSERT_EQ(::chmod(folder.Path("ten").c_str(), 0640), 0);

    // A file exactly as large as the bound is complete: ten bytes with a bound of ten.
    const WholeFile whole = ReadWholeFile(folder.Path("ten"), 10);
    EXPECT_TRUE(whole.Complete());
    EXPECT_TRUE(whole.regular);
    EXPECT_EQ(whole.bytes, "0123456789");
    EXPECT_EQ(whole.mode, 0640u);
    EXPECT_EQ(whole.size, 10u);

    // With a bound of 9 the read stops at most one byte past it, which is enough to see that the
    // file is larger.
    const WholeFile over = ReadWholeFile(folder.Path("ten"), 9);
    EXPECT_TRUE(over.overLimit);
    EXPECT_FALSE(over.Complete());
    EXPECT_LE(over.bytes.size(), 10u);

    // A file that cannot be opened reports its errno, here ENOENT.
    const WholeFile missing = ReadWholeFile(folder.Path("none"), 10);
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.error, ENOENT);

    // Path("") names the folder itself, which is not a regular file and so never complete.
    const WholeFile directory = ReadWholeFile(folder.Path(""), 10);
    EXPECT_FALSE(directory.Complete());
    EXPECT_FALSE(directory.regular);
}

TEST(ReadWholeFile, APipeWithoutWriterDoesNotHoldTheReader)
{
    test::TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.Path("pipe").c_str(), 0600), 0);
    // A plain open for reading of a FIFO blocks until a writer appears. Here the call must return
    // at once, opened, not regular and with no bytes.
    const WholeFile pipe = ReadWholeFile(folder.Path("pipe"), 10);
    EXPECT_TRUE(pipe.opened);
    EXPECT_FALSE(pipe.regular);
    EXPECT_EQ(pipe.bytes, "");
}

TEST(ReadWholeFile, AFileGrowingPastTheBoundStopsAtIt)
{
    // /dev/zero never ends: the read stops one byte past the bound.
    const WholeFile endless = ReadWholeFile("/dev/zero", 100000);
    // overLimit marks that the bound, not the end of the file, stopped the read.
    EXPECT_TRUE(endless.overLimit);
    EXPECT_EQ(endless.bytes.size(), 100001u);
}

} // namespace
} // namespace lodgeview
