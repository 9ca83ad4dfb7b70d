// The notification that announces new matches: its text, and the markup escape of its body.

#include "watch/notification.h"

#include <vector>

#include <gtest/gtest.h>

namespace tovalen::watch {
namespace {

TEST(Notification, NamesTheBoardAndEachKeywordOnceWithItsRank) {
    const std::vector<Match> fresh{
        {0, "置顶", "长江大桥通车", "大桥"}, {3, "4", "iPhone 16 发布", "iphone"},
        {3, "4", "iPhone 16 发布", "发布"}, // the same row for a second word
        {9, "10", "两\n行", "两"},           {11, "", "无名次", "无名"},
    };
    const Notification notification = AnnouncementFor("电影/全部", fresh);
    EXPECT_EQ(notification.appName, "Tovalen");
    EXPECT_EQ(notification.summary, "电影/全部");
    EXPECT_EQ(notification.body, "置顶 长江大桥通车\n"
                                 "4. iPhone 16 发布\n"
                                 "10. 两 行\n"
                                 "无名次");
    EXPECT_EQ(notification.actions, (std::vector<std::string>{"default", "查看"}));
    EXPECT_EQ(notification.expireTimeout, -1);
}

TEST(Notification, MarkupEscapeLeavesNoTagOrEntity) {
    EXPECT_EQ(MarkupEscaped("A&B <b>粗</b> > 1"), "A&amp;B &lt;b&gt;粗&lt;/b&gt; &gt; 1");
    EXPECT_EQ(MarkupEscaped("长江"), "长江");
}

} // namespace
} // namespace tovalen::watch
