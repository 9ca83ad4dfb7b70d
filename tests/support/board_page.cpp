/*
 * Builds a board page for tests by concatenating, for each row, a table row with its rank, keyword
 * and trend cells, then closing the table and the document. Only the keyword is converted to GBK;
 * the other fields are pasted in as given.
 */
#include "support/board_page.h"

#include "text/gbk_text.h"

namespace tovalen::testsupport {

std::string BoardPage(const std::vector<BoardPageRow>& rows) {
    std::string page = "<html><head><title>board</title></head><body>\r\n<table class=\"list-table\">\r\n";
    for (const BoardPageRow& row : rows) {
        // The CR LF, tab runs and the 36-, 12- and 28-space runs are reproduced exactly, because
        // the row patterns match on them. The trend word is appended after "icon-" unchecked, so a
        // test can use any word. The "new" span is inserted only when isNew is set.
        page += "\t<tr>\r\n\t\t<td class=\"first\">\r\n\t\t\t\t\t\t\t<span class=\"num-normal\">" + row.rank +
                "</span>\r\n\t\t\t\t\t</td>\r\n" + std::string(36, ' ') + "\t\t<td class=\"keyword\">\r\n" +
                std::string(12, ' ') + "\r\n" + std::string(28, ' ') +
                "<a class=\"list-title\" target=\"_blank\" href=\"http://example.invalid/s\" "
                "href_top=\"./detail?b=1\">" +
                text::Gbk(row.keyword) + "</a>\r\n" + std::string(12, ' ') + "\t\t\t" +
                (row.isNew ? "<span class=\"icon icon-new\"></span>\t\t\t" : "") + std::string(28, ' ') +
                "<a href=\"./detail?b=1\" class=\"icon-search\" target=\"_blank\">search</a>\r\n\t\t</td>\r\n"
                "\t\t<td class=\"last\">\r\n\t\t\t\t<span class=\"icon-" +
                row.trend + "\">" + row.searchIndex + "</span>\r\n\t\t\t\t\t</td>\r\n\t</tr>\r\n";
    }
    return page + "</table>\r\n</body></html>\r\n";
}

} // namespace tovalen::testsupport
