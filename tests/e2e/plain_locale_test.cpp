// The program on a real terminal without a UTF-8 locale: it still runs, and
// shows each code-page-437 character outside ASCII as a plain stand-in, both
// on the live screen and in the last screen it leaves behind; with a UTF-8
// locale the same name shows its proper glyphs.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/catalogue_bytes.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"
#include "support/tmux.hpp"

namespace quorvel::testing {
namespace {

// An accented letter (0x82, 0x80), single and double box drawing (0xDA 0xC4
// 0xBF, 0xB3, 0xC9 0xCD 0xBB), shading and a block (0xB0, 0xDB) and a Greek
// letter (0xE0).
constexpr std::string_view kName = "Caf\x82 \xda\xc4\xbf \xb3\x80\xb3 \xc9\xcd\xbb \xb0\xdb \xe0";
constexpr std::string_view kPlain = "Cafe +-+ |C| +=+ ## a";
constexpr std::string_view kGlyphs =
    "Caf\u00e9 \u250c\u2500\u2510 \u2502\u00c7\u2502 "
    "\u2554\u2550\u2557 \u2591\u2588 \u03b1";

// The first link of the main category is drawn on the fifth row.
constexpr std::size_t kFirstLinkRow = 4;

struct LocaleCase {
    std::string_view label;
    std::string_view settings;  // locale variables set for the program
    std::string_view shown;
};

TEST(PlainLocaleTest, NameShowsStandInsOrGlyphsByLocale) {
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    const std::vector<LocaleCase> cases = {
        {"C", "LANG=C LC_ALL=C", kPlain},
        {"POSIX", "LC_ALL=POSIX", kPlain},
        {"no locale variables", "", kPlain},
        {"C.UTF-8", "LANG=C.UTF-8 LC_ALL=C.UTF-8", kGlyphs},
    };
    for (const LocaleCase& locale : cases) {
        SCOPED_TRACE(std::string(locale.label));
        TempDir dir;
        dir.write("grec.dat", link_record(kName, 0, "TOWN"));
        // Every locale variable is cleared first, so only the case's own
        // settings decide.
        const std::string command = "env -u LANG -u LC_ALL -u LC_CTYPE -u LC_MESSAGES " +
                                    std::string(locale.settings) + " '" + program_path() + "'";
        TmuxSession tmux(dir.path(), command);
        ASSERT_TRUE(tmux.wait_for_text("A catalogue and launcher for ZZT worlds"));
        tmux.send_keys({"x"});
        ASSERT_TRUE(tmux.wait_for_text("+ and - to move"));
        const std::vector<std::string> screen = tmux.screen();
        ASSERT_GT(screen.size(), kFirstLinkRow);
        EXPECT_EQ(trimmed(screen[kFirstLinkRow]), locale.shown);

        tmux.send_keys({"4"});
        EXPECT_EQ(tmux.wait_for_exit(), 0);
        // The last screen stays on the terminal in the same characters.
        EXPECT_TRUE(tmux.wait_for_text(std::string(locale.shown)));
        EXPECT_EQ(dir.read("rzp.bat"), "");
    }
}

}  // namespace
}  // namespace quorvel::testing
