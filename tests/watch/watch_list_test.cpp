// The watch list file: which lines are words, which are skipped and why, and edits that keep the rest of the
// file as the user wrote it.

#include "watch/watch_list.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pages.h"
#include "support/temp_dir.h"

namespace tovalen::watch {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

using Words = std::vector<std::string>;

// 66 characters of three bytes each make 198 bytes, so appending "ab" gives exactly 200 bytes, the
// longest word the list accepts, and "abc" gives 201, one byte past it.
const std::string Chinese66 = [] {
    std::string text;
    for (int i = 0; i < 66; ++i)
        text += "字"; // three bytes each: 198
    return text;
}();

// Each text is parsed under the name "L", so every problem reads "L:<line>: ..."; words and
// problems are compared in order, and line numbers count every line, skipped or not, as the GBK
// and last cases show.
TEST(WatchList, ParsesLinesAsTheTableSays) {
    struct Case {
        const char* name;
        std::string text;
        Words words;
        std::vector<std::string> problems;
    };
    // A repeated word, whether it differs in ASCII case or only by a zero-width space, keeps the
    // first spelling and adds no problem. The 200-byte limit is measured after the spaces around
    // the word are trimmed.
    const Case cases[] = {
        {"blank and space-only lines", "\n   \n\t\n", {}, {}},
        {"comments, indented too", "# mine\n  # also\n#长江\n", {}, {}},
        {"spaces around a word are trimmed", "  长江大桥 \t\n", {"长江大桥"}, {}},
        {"spaces inside a word stay", "iPhone 16\n", {"iPhone 16"}, {}},
        {"CR LF line ends", "长江\r\n大桥\r\n", {"长江", "大桥"}, {}},
        {"last line without a line break", "甲\n乙", {"甲", "乙"}, {}},
        {"byte order mark before the first word", "\xEF\xBB\xBF甲\n", {"甲"}, {}},
        {"byte order mark before a comment", "\xEF\xBB\xBF# 注释\n", {}, {}},
        {"200 bytes is a word", Chinese66 + "ab\n", {Chinese66 + "ab"}, {}},
        {"201 bytes is skipped", "ok\n" + Chinese66 + "abc\n", {"ok"}, {"L:2: skipped: longer than 200 bytes"}},
        {"201 bytes counted without the spaces around", "  " + Chinese66 + "ab  \n", {Chinese66 + "ab"}, {}},
        {"GBK bytes", "\xB3\xA4\xBD\xAD\n北京\n", {"北京"}, {"L:1: skipped: not UTF-8"}},
        {"overlong slash", "a\xC0\xAF\n", {}, {"L:1: skipped: not UTF-8"}},
        {"UTF-16 surrogate", "\xED\xA0\x80x\n", {}, {"L:1: skipped: not UTF-8"}},
        {"past U+10FFFF", "\xF4\x90\x80\x80\n", {}, {"L:1: skipped: not UTF-8"}},
        {"cut-off character at the end", "长\xE6\xB1\n", {}, {"L:1: skipped: not UTF-8"}},
        {"four-byte character", "\xF0\x9F\x98\x80\n", {"\xF0\x9F\x98\x80"}, {}},
        {"zero-width space inside a word is kept", "长\u200B江\n", {"长\u200B江"}, {}},
        {"zero-width spaces alone", "\u200B\u200D\n", {}, {"L:1: skipped: no visible character"}},
        {"the same word again, in another ASCII case", "iPhone\nIPHONE\n", {"iPhone"}, {}},
        {"the same word again, with a zero-width space", "长江\n长\u200B江\n", {"长江"}, {}},
        {"a problem for each bad line, numbered",
         "\xFF\n好\n\xFE\n",
         {"好"},
         {"L:1: skipped: not UTF-8", "L:3: skipped: not UTF-8"}},
    };
    for (const Case& c : cases) {
        // Names the failing case in the test output, since every case reports from the same
        // assertion inside the loop.
        SCOPED_TRACE(c.name);
        const WatchList list = WatchList::Parse(c.text, "L");
        EXPECT_EQ(list.Words(), c.words);
        EXPECT_EQ(list.Problems(), c.problems);
    }
}

TEST(WatchList, MissingFileIsAnEmptyListWithoutProblems) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    // Neither the file nor its folder exists; a missing file counts as an empty list rather than
    // as a problem.
    const WatchList list = WatchList::Load(folder.File("none/watchlist"));
    EXPECT_TRUE(list.Words().empty());
    EXPECT_TRUE(list.Problems().empty());
}

// Something at the path that cannot be read (a folder here: permission bits do not stop root) is an empty
// list with one problem, and is never written over.
TEST(WatchList, UnreadableFileIsEmptyAndNeverSavedOver) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const std::string path = folder.File("watchlist");
    // A directory at the path makes the read fail with "Is a directory" even when running as root,
    // which a file with no read permission would not.
    ASSERT_TRUE(std::filesystem::create_directory(path));
    WatchList list = WatchList::Load(path);
    EXPECT_TRUE(list.Words().empty());
    ASSERT_EQ(list.Problems().size(), 1u);
    EXPECT_EQ(list.Problems()[0], "cannot read " + path + ": Is a directory");
    // Add still works in memory after a failed load; only Save refuses, so the unread content is
    // not replaced.
    EXPECT_EQ(list.Add("长江"), "");
    EXPECT_EQ(list.Save(path), "the watch list " + path + " could not be read, so it is not written over");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Adds and removals change only their own lines: comments, blank lines, skipped lines and the order of the
// others survive a save, and the file reads back as the list was.
TEST(WatchList, EditsSurviveASaveAndKeepTheRestOfTheFile) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const std::string path = folder.File("config/tovalen/watchlist");
    const std::string original = "# 关注的词\n"
                                 "长江大桥\n"
                                 "\n"
                                 "iPhone\r\n"
                                 "\xB3\xA4\n"
                                 "  # 旧的\n"
                                 "故宫";
    ASSERT_TRUE(std::filesystem::create_directories(folder.Path() / "config/tovalen"));
    ASSERT_TRUE(folder.Write("config/tovalen/watchlist", original));

    WatchList list = WatchList::Load(path);
    EXPECT_EQ(list.Words(), (Words{"长江大桥", "iPhone", "故宫"}));
    EXPECT_EQ(list.Problems(), (std::vector<std::string>{path + ":5: skipped: not UTF-8"}));

    // The spaces are trimmed before the word is stored, and the new word goes after the last line
    // of the file.
    EXPECT_EQ(list.Add(" 雪景 "), "");
    // Remove compares in ASCII case, so it drops the "iPhone" line, and its CR LF ending goes with
    // it; a word that is not listed returns false and changes nothing.
    EXPECT_TRUE(list.Remove("IPHONE")); // the same watch in another case
    EXPECT_FALSE(list.Remove("不在"));
    EXPECT_EQ(list.Words(), (Words{"长江大桥", "故宫", "雪景"}));
    ASSERT_EQ(list.Save(path), "");

    // Every untouched line keeps its exact bytes, including the skipped GBK line. "故宫" gains the
    // line break it lacked so that "雪景" can follow it on its own line.
    EXPECT_EQ(ReadFileBytes(path).value_or(""), "# 关注的词\n"
                                                "长江大桥\n"
                                                "\n"
                                                "\xB3\xA4\n"
                                                "  # 旧的\n"
                                                "故宫\n"
                                                "雪景\n");
    // Reading the saved file back gives the same words in the same order as the edited list.
    const WatchList again = WatchList::Load(path);
    EXPECT_EQ(again.Words(), list.Words());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path() / "config/tovalen"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WatchList, SaveMakesTheFoldersAndFollowsALink) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    WatchList list;
    ASSERT_EQ(list.Add("长江"), "");
    const std::string fresh = folder.File("a/b/watchlist");
    // The folders a and b do not exist yet; Save has to create them.
    ASSERT_EQ(list.Save(fresh), "");
    EXPECT_EQ(ReadFileBytes(fresh).value_or(""), "长江\n");
    // The folders that Save creates carry owner_all and nothing more, that is mode 0700.
    EXPECT_EQ(std::filesystem::status(folder.Path() / "a/b").permissions(), std::filesystem::perms::owner_all);

    // A dotfile manager's link stays a link; the file it points to gets the words.
    ASSERT_TRUE(folder.Write("dotfiles-watchlist", "# kept\n"));
    // "linked" is a symbolic link to "dotfiles-watchlist", which holds one comment line.
    std::filesystem::create_symlink(folder.File("dotfiles-watchlist"), folder.File("linked"));
    WatchList linked = WatchList::Load(folder.File("linked"));
    ASSERT_EQ(linked.Add("大桥"), "");
    ASSERT_EQ(linked.Save(folder.File("linked")), "");
    // Saving through the link writes into its target and leaves the link itself in place, instead
    // of putting a regular file in its stead.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("linked")));
    EXPECT_EQ(ReadFileBytes(folder.File("dotfiles-watchlist")).value_or(""), "# kept\n大桥\n");
}

TEST(WatchList, AddRefusesWhatCouldNotBeReadBack) {
    // Every case below should be refused with its own message and leave this two-word list
    // unchanged.
    WatchList list = WatchList::Parse("iPhone\n长江\n", "L");
    struct Case {
        std::string word;
        std::string error;
    };
    const Case cases[] = {
        {"", "the word is empty"},
        {"  \t", "the word is empty"},
        {"#话题#", "a watched word cannot start with #"},
        {"两\n行", "a watched word is one line"},
        {"\xB3\xA4", "the word is not UTF-8"},
        {Chinese66 + "abc", "the word is longer than 200 bytes"},
        {"\u200B", "the word is invisible"},
        {"IPHONE", "'iPhone' is already watched"},
        {"长\u200B江", "'长江' is already watched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(list.Add(c.word), c.error);
    }
    // After all nine refusals the words and the text are exactly as parsed, so no refused word was
    // partly added.
    EXPECT_EQ(list.Words(), (Words{"iPhone", "长江"}));
    EXPECT_EQ(list.Text(), "iPhone\n长江\n");
}

TEST(WatchList, DefaultPathFollowsXdgConfigHome) {
    // Both variables are saved here and restored at the end, because the cases below overwrite
    // them for the whole process.
    const std::optional<std::string> saved = [] {
        const char* value = std::getenv("XDG_CONFIG_HOME");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }();
    const std::optional<std::string> savedHome = [] {
        const char* value = std::getenv("HOME");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }();
    // A fixed HOME makes the fallback path predictable, whatever the machine running the test has.
    setenv("HOME", "/home/someone", 1);
    struct Case {
        std::optional<std::string> config;
        std::string path;
    };
    // XDG_CONFIG_HOME is used only when it is set to an absolute path; unset, empty and relative
    // values all fall back to $HOME/.config.
    const Case cases[] = {
        {"/xdg/config", "/xdg/config/tovalen/watchlist"},
        {std::nullopt, "/home/someone/.config/tovalen/watchlist"},
        {"", "/home/someone/.config/tovalen/watchlist"},
        {"relative/config", "/home/someone/.config/tovalen/watchlist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.value_or("<unset>"));
        if (c.config)
            setenv("XDG_CONFIG_HOME", c.config->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(DefaultWatchListPath(), c.path);
    }
    // The saved values are restored after the loop; an EXPECT failure does not leave the loop
    // early, so this always runs.
    saved ? setenv("XDG_CONFIG_HOME", saved->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", savedHome->c_str(), 1) : unsetenv("HOME");
}

} // namespace
} // namespace tovalen::watch
