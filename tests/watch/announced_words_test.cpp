// The record of announced words: a word is announced once a day on each board, also when two processes take
// new matches at the same moment; other days are dropped; what could not be shown can be taken back.

#include "watch/announced_words.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/pages.h"
#include "support/temp_dir.h"

namespace tovalen::watch {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

const Match BridgeRow{0, "1", "长江大桥通车", "大桥"};
const Match BridgeAgain{4, "5", "大桥夜景", "大桥"};
const Match PhoneRow{2, "3", "iPhone 16 发布", "iphone"};

TEST(AnnouncedWords, AWordIsNewOnceADayOnEachBoard) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const AnnouncedWords announced(folder.File("state/tovalen"));

    // Both rows that hold a new word are new; the same matches again are not.
    const std::vector<Match> first{BridgeRow, BridgeAgain};
    AnnouncedWords::Taken taken = announced.TakeNew(1, first, "2024-06-11");
    EXPECT_EQ(taken.problem, "");
    EXPECT_EQ(taken.fresh, first);
    taken = announced.TakeNew(1, first, "2024-06-11");
    EXPECT_EQ(taken.problem, "");
    EXPECT_TRUE(taken.fresh.empty());

    // A word already announced stays announced in another row, another case or with a zero-width space; a
    // word not yet announced is new beside it.
    const Match sameInDisguise{7, "8", "大\u200B桥", "大\u200B桥"};
    const Match phoneUpper{2, "3", "iPhone 16 发布", "IPHONE"};
    taken = announced.TakeNew(1, std::vector<Match>{sameInDisguise, phoneUpper}, "2024-06-11");
    EXPECT_EQ(taken.fresh, std::vector<Match>{phoneUpper});
    taken = announced.TakeNew(1, std::vector<Match>{PhoneRow}, "2024-06-11");
    EXPECT_TRUE(taken.fresh.empty());

    // Another board, and the next day, announce it again.
    taken = announced.TakeNew(26, std::vector<Match>{BridgeRow}, "2024-06-11");
    EXPECT_EQ(taken.fresh, std::vector<Match>{BridgeRow});
    taken = announced.TakeNew(1, std::vector<Match>{BridgeRow}, "2024-06-12");
    EXPECT_EQ(taken.fresh, std::vector<Match>{BridgeRow});
}

TEST(AnnouncedWords, OtherDaysAreDropped) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const AnnouncedWords announced(folder.Path().string());
    ASSERT_TRUE(announced.TakeNew(1, std::vector<Match>{BridgeRow, PhoneRow}, "2024-06-10").fresh.size() == 2);
    ASSERT_TRUE(announced.TakeNew(26, std::vector<Match>{PhoneRow}, "2024-06-10").fresh.size() == 1);
    EXPECT_EQ(ReadFileBytes(announced.FilePath()).value_or(""), "2024-06-10\t1\tiphone\n"
                                                                "2024-06-10\t1\t大桥\n"
                                                                "2024-06-10\t26\tiphone\n");
    // The next day drops the day before.
    EXPECT_EQ(announced.TakeNew(1, std::vector<Match>{PhoneRow}, "2024-06-11").fresh.size(), 1u);
    EXPECT_EQ(ReadFileBytes(announced.FilePath()).value_or(""), "2024-06-11\t1\tiphone\n");
    // A program that still has the day before (it read the clock before midnight) keeps the next day's lines;
    // the next change of that day drops its lines, even when it finds nothing new.
    EXPECT_EQ(announced.TakeNew(1, std::vector<Match>{BridgeRow}, "2024-06-10").fresh.size(), 1u);
    EXPECT_EQ(ReadFileBytes(announced.FilePath()).value_or(""), "2024-06-11\t1\tiphone\n"
                                                                "2024-06-10\t1\t大桥\n");
    EXPECT_TRUE(announced.TakeNew(1, std::vector<Match>{PhoneRow}, "2024-06-11").fresh.empty());
    EXPECT_EQ(ReadFileBytes(announced.FilePath()).value_or(""), "2024-06-11\t1\tiphone\n");
}

TEST(AnnouncedWords, ForgetTakesBackWhatCouldNotBeShown) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const AnnouncedWords announced(folder.Path().string());
    ASSERT_EQ(announced.TakeNew(1, std::vector<Match>{PhoneRow}, "2024-06-11").fresh.size(), 1u);
    const std::vector<Match> taken = announced.TakeNew(1, std::vector<Match>{BridgeRow, PhoneRow}, "2024-06-11").fresh;
    ASSERT_EQ(taken, std::vector<Match>{BridgeRow});
    EXPECT_EQ(announced.Forget(1, taken, "2024-06-11"), "");
    EXPECT_EQ(announced.TakeNew(1, std::vector<Match>{BridgeRow, PhoneRow}, "2024-06-11").fresh,
              std::vector<Match>{BridgeRow});
}

// Eight processes take the same matches at the same moment: one of them gets them all, the others none.
TEST(AnnouncedWords, ProcessesAtTheSameMomentAnnounceOnce) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const std::string state = folder.File("state");
    const std::vector<Match> matches{BridgeRow, BridgeAgain, PhoneRow};
    constexpr int Processes = 8;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string date = "2024-06-1" + std::to_string(round);
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < Processes; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Every child waits until the parent lets them all go at once.
                close(start[1]);
                char go = 0;
                const bool started = read(start[0], &go, 1) == 0;
                const AnnouncedWords::Taken taken = AnnouncedWords(state).TakeNew(1, matches, date);
                _exit(!started || !taken.problem.empty() ? 100 : static_cast<int>(taken.fresh.size()));
            }
            children.push_back(child);
        }
        close(start[0]);
        close(start[1]);
        std::vector<int> fresh;
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            fresh.push_back(WEXITSTATUS(status));
        }
        std::sort(fresh.begin(), fresh.end());
        std::vector<int> expected(Processes, 0);
        expected.back() = static_cast<int>(matches.size());
        EXPECT_EQ(fresh, expected);
    }
}

TEST(AnnouncedWords, ARecordThatCannotBeKeptAnnouncesNothing) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    ASSERT_TRUE(folder.Write("file", ""));
    const AnnouncedWords underAFile(folder.File("file/tovalen"));
    const AnnouncedWords::Taken taken = underAFile.TakeNew(1, std::vector<Match>{BridgeRow}, "2024-06-11");
    EXPECT_TRUE(taken.fresh.empty());
    EXPECT_EQ(taken.problem, "cannot create " + folder.File("file/tovalen") + ": Not a directory");

    // Nothing to take touches nothing, not even the folder.
    const AnnouncedWords unused(folder.File("unused"));
    EXPECT_EQ(unused.TakeNew(1, {}, "2024-06-11").problem, "");
    EXPECT_FALSE(std::filesystem::exists(folder.File("unused")));
}

// A lock that another program holds past the wait: nothing is announced, and the line says why.
TEST(AnnouncedWords, ALockHeldTooLongAnnouncesNothing) {
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const AnnouncedWords announced(folder.Path().string());
    const int other = open(folder.File("announced-words.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    const AnnouncedWords::Taken taken = announced.TakeNew(1, std::vector<Match>{BridgeRow}, "2024-06-11");
    EXPECT_TRUE(taken.fresh.empty());
    EXPECT_EQ(taken.problem, "another program holds " + folder.File("announced-words.lock") + " for too long");
    close(other);
    EXPECT_EQ(announced.TakeNew(1, std::vector<Match>{BridgeRow}, "2024-06-11").fresh.size(), 1u);
}

TEST(AnnouncedWords, LocalDateIsTheDayWhereTheUserIs) {
    const char* saved = std::getenv("TZ");
    const std::string savedValue = saved ? saved : "";
    // 2023-11-14 22:13:20 UTC, already the 15th east of UTC+2.
    const std::time_t when = 1700000000;
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(LocalDate(when), "2023-11-14");
    setenv("TZ", "CST-8", 1);
    tzset();
    EXPECT_EQ(LocalDate(when), "2023-11-15");
    saved ? setenv("TZ", savedValue.c_str(), 1) : unsetenv("TZ");
    tzset();
}

TEST(AnnouncedWords, DefaultFolderFollowsXdgStateHome) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_STATE_HOME", "/xdg/state", 1);
    EXPECT_EQ(DefaultStateFolder(), "/xdg/state/tovalen");
    setenv("XDG_STATE_HOME", "relative", 1);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        EXPECT_EQ(DefaultStateFolder(), std::string(home) + "/.local/state/tovalen");
    }
    saved ? setenv("XDG_STATE_HOME", savedValue.c_str(), 1) : unsetenv("XDG_STATE_HOME");
}

} // namespace
} // namespace tovalen::watch
