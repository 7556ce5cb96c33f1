// Tests of fixed-length record files: record numbers, where records lie,
// reads past the end, sparse writes, fractional counts, the next record, the
// block scan and the failures of opening and writing.
#include "catalogue/record_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/ending/errors.hpp"
#include "support/ending.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::catalogue {
namespace {

namespace errors = console::errors;
using testing::failure_text;
namespace fs = std::filesystem;

// Record n covers the bytes from 4 * (n - 1) up to 4 * n - 1, so record 2 of "abcdefghij" is
// "efgh".
constexpr std::size_t kLength = 4;  // a small record length for readable fixtures

// The buffer starts out as question marks, so a byte that the read failed to set shows up in a
// comparison instead of passing for a zero. The number stays a double because rounding it is part
// of what is tested.
std::string read_record(RecordFile& file, double number) {
    std::string bytes(file.record_length(), '?');
    file.read(number, bytes);
    return bytes;
}

// Passes the text on at its own size without padding, so callers give exactly one record's worth
// of bytes.
void write_record(RecordFile& file, double number, std::string_view bytes) {
    file.write(number, std::span<const char>(bytes.data(), bytes.size()));
}

// A half goes to the even neighbour: 1.5 and 2.5 both give 2, while 3.5 gives 4. The last case
// shows that the range applies to the rounded value, since 2147483647.4 comes down to the largest
// 32-bit integer.
TEST(RecordNumber, RoundsToNearestWithTiesToEven) {
    const std::vector<std::pair<double, std::int64_t>> cases = {
        {1.0, 1},
        {1.4, 1},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {2.6, 3},
        {0.6, 1},
        {2147483647.0, 2147483647},
        {2147483647.4, 2147483647},
    };
    for (const auto& [number, expected] : cases) {
        // A plain copy for the lambda to capture, because the loop's own name is a structured
        // binding.
        const double given = number;
        // No case expects 0, so a call that failed before assigning is caught by the second check
        // too.
        std::int64_t got = 0;
        EXPECT_EQ(failure_text([&] { got = record_number(given); }), "<no failure>") << number;
        EXPECT_EQ(got, expected) << number;
    }
}

// The range is judged before the sign: -2147483649 is an overflow although it is also below 1,
// whereas -2147483648 still fits and is merely a bad record number. NaN and infinity count as
// overflow.
TEST(RecordNumber, FailsForZeroOrLessAndOutsideTheIntegerRange) {
    const std::vector<std::pair<double, std::string_view>> cases = {
        {0.0, errors::kBadRecordNumber},
        {-0.0, errors::kBadRecordNumber},
        {0.5, errors::kBadRecordNumber},  // rounds to 0
        {0.4, errors::kBadRecordNumber},
        {-1.0, errors::kBadRecordNumber},
        {-2147483648.0, errors::kBadRecordNumber},  // still a 32-bit integer
        {2147483647.5, errors::kOverflow},          // rounds to 2^31
        {2147483648.0, errors::kOverflow},
        {-2147483649.0, errors::kOverflow},
        {1e300, errors::kOverflow},
        {std::numeric_limits<double>::infinity(), errors::kOverflow},
        {std::numeric_limits<double>::quiet_NaN(), errors::kOverflow},
    };
    for (const auto& [number, error] : cases) {
        const double given = number;
        EXPECT_EQ(failure_text([&] { record_number(given); }), error) << number;
    }
}

TEST(RecordFile, CreatesAMissingFileEmptyAndLeavesAnExistingOneAlone) {
    testing::TempDir dir;
    {
        RecordFile file(dir / "new.dat", kLength);
        EXPECT_EQ(file.length(), 0u);
        EXPECT_EQ(file.count(), 0.0L);
        EXPECT_FALSE(file.read_only());
    }
    EXPECT_TRUE(dir.exists("new.dat"));
    EXPECT_EQ(dir.read("new.dat"), "");

    dir.write("old.dat", "abcdefghij");
    {
        RecordFile file(dir / "old.dat", kLength);
        EXPECT_EQ(file.length(), 10u);
        // Ten bytes make 2.5 records; the count keeps the fraction instead of rounding to whole
        // records.
        EXPECT_EQ(file.count(), 10.0L / 4.0L);
        EXPECT_EQ(read_record(file, 2), "efgh");
    }
    // Neither opening nor reading may truncate the file or pad its partial record.
    EXPECT_EQ(dir.read("old.dat"), "abcdefghij");
}

TEST(RecordFile, ReadsRecordsAtTheirOffsetsWithZerosPastTheEnd) {
    testing::TempDir dir;
    // Record 3 would occupy bytes 8 to 11, of which only 8 and 9 exist, so the read must supply
    // two zeros.
    dir.write("f.dat", "AAAABBBBCC");  // two whole records and half of a third
    RecordFile file(dir / "f.dat", kLength);
    const std::vector<std::pair<double, std::string>> cases = {
        {1, "AAAA"},
        {2, "BBBB"},
        {2.5, "BBBB"},  // ties to even
        {3, std::string("CC\0\0", 4)},
        {4, std::string(4, '\0')},
        {1000, std::string(4, '\0')},
    };
    for (const auto& [number, expected] : cases) {
        EXPECT_EQ(read_record(file, number), expected) << number;
    }
    EXPECT_EQ(dir.read("f.dat"), "AAAABBBBCC");  // reading never extends the file
}

TEST(RecordFile, WritesPastTheEndLeaveAGapOfZeros) {
    testing::TempDir dir;
    RecordFile file(dir / "f.dat", kLength);
    // Record 3 starts at byte 8 of an empty file, so the file becomes 12 bytes long with records 1
    // and 2 as zeros.
    write_record(file, 3, "CCCC");
    EXPECT_EQ(file.length(), 12u);
    EXPECT_EQ(file.count(), 3.0L);
    EXPECT_EQ(dir.read("f.dat"), std::string(8, '\0') + "CCCC");
    write_record(file, 1, "AAAA");
    EXPECT_EQ(file.length(), 12u);
    EXPECT_EQ(dir.read("f.dat"), std::string("AAAA") + std::string(4, '\0') + "CCCC");
    EXPECT_EQ(read_record(file, 2), std::string(4, '\0'));

    // The gap is left unwritten: with large records it occupies no blocks.
    constexpr std::size_t kLarge = 1 << 20;
    // Record 8 starts at 7 MiB, so the file is 8 MiB long although only its last 1 MiB was
    // written.
    RecordFile large(dir / "large.dat", kLarge);
    const std::string record(kLarge, 'x');
    write_record(large, 8, record);
    struct stat status {};
    ASSERT_EQ(::stat((dir / "large.dat").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, static_cast<off_t>(8 * kLarge));
    // Blocks are counted in units of 512 bytes. The 4 MiB bound leaves room for file system
    // overhead above the 1 MiB of data, yet a filled gap would exceed it. The temporary folder
    // must be on a file system that supports sparse files.
    EXPECT_LT(static_cast<std::uint64_t>(status.st_blocks) * 512u, 4 * kLarge);
}

TEST(RecordFile, EachReadOrWriteMakesTheFollowingRecordNext) {
    testing::TempDir dir;
    dir.write("f.dat", "AAAABBBBCCCC");
    RecordFile file(dir / "f.dat", kLength);
    EXPECT_EQ(file.next_record(), 1);

    read_record(file, 2);
    EXPECT_EQ(file.next_record(), 3);
    // An append goes to the next record, not to the end of the file, so this one replaces "CCCC".
    // The explicit size of 4 leaves out the literal's closing NUL.
    file.append(std::span<const char>("xxxx", 4));  // record 3
    EXPECT_EQ(file.next_record(), 4);
    file.append(std::span<const char>("yyyy", 4));  // record 4, extending the file
    write_record(file, 1, "zzzz");
    EXPECT_EQ(file.next_record(), 2);
    // The tie 5.5 rounds to the even 6. The position moves on to 7 even though the file holds four
    // records and the read does not extend it.
    read_record(file, 5.5);  // record 6, past the end
    EXPECT_EQ(file.next_record(), 7);
    EXPECT_EQ(dir.read("f.dat"), "zzzzBBBBxxxxyyyy");
}

TEST(RecordFile, AppendWritesRecordOneOnAFreshFile) {
    testing::TempDir dir;
    RecordFile file(dir / "f.dat", kLength);
    // On a newly opened file the next record is 1, so the append lands at byte 0.
    file.append(std::span<const char>("abcd", 4));
    EXPECT_EQ(dir.read("f.dat"), "abcd");
    EXPECT_EQ(file.count(), 1.0L);
}

TEST(RecordFile, BadRecordNumbersFailBeforeAnyTransfer) {
    testing::TempDir dir;
    dir.write("f.dat", "AAAA");
    RecordFile file(dir / "f.dat", kLength);
    for (const double number : {0.0, -1.0, 0.5}) {
        EXPECT_EQ(failure_text([&] { read_record(file, number); }), errors::kBadRecordNumber)
            << number;
        EXPECT_EQ(failure_text([&] { write_record(file, number, "BBBB"); }),
                  errors::kBadRecordNumber)
            << number;
    }
    EXPECT_EQ(failure_text([&] { read_record(file, 3e9); }), errors::kOverflow);
    EXPECT_EQ(dir.read("f.dat"), "AAAA");
    // The refused calls must leave the position alone as well as the contents, or a later append
    // would go to the wrong record.
    EXPECT_EQ(file.next_record(), 1);
}

// Reads records 1 up to `last` block by block, as a scan does, with a block
// of `block_records` records; calls visit(record number, bytes) for each.
template <typename Visit>
void scan(RecordFile& file, std::int64_t last, std::size_t block_records, Visit&& visit) {
    // The block holds a whole number of records and is used again for each pass.
    std::vector<char> block(block_records * file.record_length());
    std::int64_t number = 1;
    for (;;) {
        // An empty result is the only way out of the loop. It means that no whole record is left
        // at or below `last`, whether the limit or the end of the file came first.
        const std::span<const char> got = file.read_records(number, last, block);
        if (got.empty()) {
            return;
        }
        // The number advances with the byte position, so after the inner loop it already names the
        // first record of the next block. This relies on the result being a multiple of the record
        // length.
        for (std::size_t at = 0; at < got.size(); at += file.record_length(), ++number) {
            visit(number, got.subspan(at, file.record_length()));
        }
    }
}

// What a scan saw: record numbers and contents in the order visited.
std::vector<std::pair<std::int64_t, std::string>> scan_all(RecordFile& file, std::int64_t last,
                                                           std::size_t block_records = 2) {
    std::vector<std::pair<std::int64_t, std::string>> seen;
    scan(file, last, block_records, [&](std::int64_t number, std::span<const char> bytes) {
        // The bytes are copied into a string because the scan reuses its block.
        seen.emplace_back(number, std::string(bytes.begin(), bytes.end()));
    });
    return seen;
}

TEST(RecordFileScan, VisitsWholeRecordsUpToTheLastAsked) {
    using Seen = std::vector<std::pair<std::int64_t, std::string>>;
    struct Case {
        std::string contents;
        std::int64_t last;
        Seen expected;
        // One past the last record visited, or 1 if there was none. A scan up to record 2 of three
        // gives 3.
        std::int64_t next;
    };
    const std::vector<Case> cases = {
        {"", 10, {}, 1},
        {"AAA", 10, {}, 1},  // only a partial record
        {"AAAABBBBCC", 10, {{1, "AAAA"}, {2, "BBBB"}}, 3},
        {"AAAABBBBCCCC", 2, {{1, "AAAA"}, {2, "BBBB"}}, 3},
        {"AAAABBBBCCCC", 3, {{1, "AAAA"}, {2, "BBBB"}, {3, "CCCC"}}, 4},
        {"AAAABBBBCCCC", 0, {}, 1},
        {"AAAABBBBCCCC", -5, {}, 1},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        dir.write("f.dat", c.contents);
        RecordFile file(dir / "f.dat", kLength);
        read_record(file, 7);  // the scan must replace this next record
        // With blocks of two records, the case with three records needs a second block that is
        // only half full.
        EXPECT_EQ(scan_all(file, c.last), c.expected) << c.contents << " up to " << c.last;
        // Reading record 7 had made 8 the next record, so a scan that left the position alone
        // would fail here, even in the cases that visit nothing.
        EXPECT_EQ(file.next_record(), c.next) << c.contents << " up to " << c.last;
    }
}

TEST(RecordFileScan, CrossesBlockBoundariesWithoutLosingRecords) {
    // Records of various lengths, read in blocks of a few records, so that
    // the end of the file falls inside a block. Each record starts with its
    // own number's low byte.
    for (const std::size_t length : {std::size_t{72}, std::size_t{100'000}, std::size_t{700'000}}) {
        testing::TempDir dir;
        // In blocks of three, 10,000 records leave one for the last block and 5 records leave two.
        const std::int64_t records = length == 72 ? 10'000 : 5;
        std::string contents(static_cast<std::size_t>(records) * length, '.');
        for (std::int64_t n = 1; n <= records; ++n) {
            // Keeping seven bits holds the value within 0 to 127, which fits a char whether or not
            // char is signed. With the '$' in the last byte, a record read from a shifted offset
            // is noticed at either end.
            contents[static_cast<std::size_t>(n - 1) * length] = static_cast<char>(n & 0x7F);
            contents[static_cast<std::size_t>(n) * length - 1] = '$';
        }
        contents += "tail";  // a partial record that is never visited
        dir.write("f.dat", contents);
        RecordFile file(dir / "f.dat", length);

        std::int64_t expected_number = 1;
        // One flag gathers the outcome, so a fault is reported once per length and not for
        // thousands of records.
        bool all_match = true;
        // The limit lies ten records past the contents, so it is the end of the file that must
        // stop the scan.
        scan(file, records + 10, 3, [&](std::int64_t number, std::span<const char> bytes) {
            all_match = all_match && number == expected_number && bytes.size() == length &&
                        bytes.front() == static_cast<char>(number & 0x7F) && bytes.back() == '$';
            ++expected_number;
        });
        EXPECT_TRUE(all_match) << "record length " << length;
        // The flag would stay true if the scan stopped early, so the number reached has to be
        // checked too.
        EXPECT_EQ(expected_number, records + 1) << "record length " << length;
        EXPECT_EQ(file.next_record(), records + 1);
    }
}

TEST(RecordFileScan, AnAppendAfterAScanOverwritesAPartialTail) {
    // A 100-byte file of 72-byte records: one whole record and 28 bytes.
    testing::TempDir dir;
    dir.write("grec.dat", std::string(72, 'a') + std::string(28, 'b'));
    RecordFile file(dir / "grec.dat", 72);
    EXPECT_EQ(file.count(), 100.0L / 72.0L);
    EXPECT_EQ(scan_all(file, 1000).size(), 1u);
    // The scan visited record 1 only, so the append writes record 2 at bytes 72 to 143. That
    // covers the 28 leftover bytes and brings the count from about 1.39 to exactly 2.
    file.append(std::string(72, 'n'));
    EXPECT_EQ(dir.read("grec.dat"), std::string(72, 'a') + std::string(72, 'n'));
    EXPECT_EQ(file.count(), 2.0L);
}

// True when this process can write a file whose write permission is gone,
// as root can; the read-only cases cannot be shown then.
bool permissions_ignored(const fs::path& path) {
    // Without O_CREAT the probe cannot create the file, and nothing is written through the
    // descriptor.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return false;
}

// True when a file can be created in `folder` despite its permissions.
bool can_create_in(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // The probe is removed again, leaving the folder as empty as it was.
    fs::remove(probe);
    return true;
}

TEST(RecordFile, OpensAWriteProtectedFileForReadingOnly) {
    testing::TempDir dir;
    dir.write("f.dat", "AAAABBBB");
    fs::permissions(dir / "f.dat",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Such a user would get a writable file, and the expectations below would not hold.
    if (permissions_ignored(dir / "f.dat")) {
        GTEST_SKIP() << "this user can write files without write permission (root?)";
    }
    RecordFile file(dir / "f.dat", kLength);
    // A refused write permission does not fail the opening; the file falls back to reading only,
    // and the error waits until something is written.
    EXPECT_TRUE(file.read_only());
    EXPECT_EQ(file.count(), 2.0L);
    EXPECT_EQ(read_record(file, 2), "BBBB");
    EXPECT_EQ(failure_text([&] { write_record(file, 1, "xxxx"); }), errors::kPathFileAccess);
    EXPECT_EQ(failure_text([&] { file.append(std::span<const char>("xxxx", 4)); }),
              errors::kPathFileAccess);
    EXPECT_EQ(dir.read("f.dat"), "AAAABBBB");
}

TEST(RecordFile, OpeningFailuresGiveTheirErrorTexts) {
    testing::TempDir dir;
    fs::create_directory(dir / "taken");
    fs::create_directory(dir / "locked");
    // The folder can be listed and entered, but without write permission no file can be created in
    // it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    dir.write("plain", "x");

    struct Case {
        fs::path path;
        std::string_view error;
    };
    std::vector<Case> cases = {
        {dir / "taken", errors::kPathFileAccess},  // a directory of that name
        {dir / "missing" / "f.dat", errors::kPathNotFound},
        {dir / "plain" / "f.dat", errors::kPathNotFound},  // a file in place of the folder
    };
    // The case is added only where the permissions take effect; for root the opening would
    // succeed.
    if (!can_create_in(dir / "locked")) {
        cases.push_back({dir / "locked" / "f.dat", errors::kPathFileAccess});
    }
    for (const auto& c : cases) {
        // The constructor itself has to fail, so the object is created inside the lambda and never
        // used.
        EXPECT_EQ(failure_text([&] { RecordFile file(c.path, kLength); }), c.error) << c.path;
    }
    EXPECT_FALSE(fs::exists(dir / "locked" / "f.dat"));
}

}  // namespace
}  // namespace quorvel::catalogue
