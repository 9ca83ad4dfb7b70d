/*
 * Prepares a request's header lines. BuildHeaderBlock joins the caller's lines and the missing
 * defaults into one CRLF text. MergeHeaderLines splits such a text into one entry per name, and
 * TakeCookieLine takes the Cookie value out of those entries. BuildHeaderList turns the entries
 * into libcurl's list for one hop, dropping credentials on a cross-origin hop and adding empty
 * lines that block libcurl's own headers. Append keeps the owning pointer on the list's head.
 */
#include "http/request_headers.h"

#include "http/request_method.h"
#include "text/gbk_text.h"

namespace tovalen::http {
namespace {

bool HasHeader(const std::vector<HeaderLine>& lines, std::string_view name) {
    for (const HeaderLine& line : lines)
        if (text::EqualsIgnoreCase(line.name, name))
            return true;
    return false;
}

bool Append(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        return false; // the list is unchanged
    // The head stays the same once the list has one; the first append makes a new one.
    if (grown != list.get()) {
        static_cast<void>(list.release());
        list.reset(grown);
    }
    return true;
}

} // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string BuildHeaderBlock(const WebRequestOptions& options) {
    std::string block = options.extraHeaders;
    if (!block.empty())
        block += "\r\n";
    // The key is looked for anywhere in the block, so a caller's line with that key, in any letter
    // case, suppresses the default.
    auto addUnlessPresent = [&block](std::string_view key, bool ignoreCase, std::string_view line) {
        if (text::Search(block, key, 1, ignoreCase) == text::NotFound) {
            block += line;
            block += "\r\n";
        }
    };
    addUnlessPresent("User-Agent: ", true,
                     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
    addUnlessPresent("Accept: ", true, "Accept: text/html, application/xhtml+xml, */*");
    addUnlessPresent("Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312");
    addUnlessPresent("Accept-Language: ", true, "Accept-Language: zh-cn");
    // Only Content-Type is matched case-sensitively and without the trailing space.
    if (options.method == PostMethodIndex)
        addUnlessPresent("Content-Type:", false, "Content-Type: application/x-www-form-urlencoded");
    addUnlessPresent("Cache-Control: ", true, "Cache-Control: no-cache");
    if (options.cookies && !options.cookies->empty())
        addUnlessPresent("Cookie: ", true, "Cookie: " + *options.cookies);
    return block;
}

std::vector<HeaderLine> MergeHeaderLines(std::string_view block) {
    std::vector<HeaderLine> lines;
    std::size_t pos = 0;
    while (pos < block.size()) {
        std::size_t end = block.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view line = block.substr(pos, end - pos);
        // Only one break character is skipped. In "A: 1\r\nB: 2" the '\n' then forms an empty
        // line, which has no colon and is dropped.
        pos = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(line.substr(0, colon));
        if (name.empty())
            continue;
        bool merged = false;
        for (HeaderLine& existing : lines) {
            if (text::EqualsIgnoreCase(existing.name, name)) {
                // The whole line is kept untrimmed, while the name stays as first seen. "X:
                // 1\r\nx: 2" yields one entry named "X" with the line "x: 2".
                existing.line = std::string(line);
                merged = true;
                break;
            }
        }
        if (!merged)
            lines.push_back({std::string(name), std::string(line)});
    }
    return lines;
}

std::string TakeCookieLine(std::vector<HeaderLine>& lines) {
    std::string cookieLine;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (text::EqualsIgnoreCase(it->name, "Cookie")) {
            // The colon is found for entries built by MergeHeaderLines. A Cookie line with an
            // empty value stays in `lines` and an empty string comes back.
            cookieLine = std::string(TrimBlanks(std::string_view(it->line).substr(it->line.find(':') + 1)));
            if (!cookieLine.empty())
                lines.erase(it);
            break;
        }
    }
    return cookieLine;
}

bool BuildHeaderList(const std::vector<HeaderLine>& lines, bool sameOrigin, bool bodyWithoutPost, HeaderList& list) {
    // The list is emptied first so each hop starts fresh. On false it holds only the lines
    // appended before the failure.
    list.reset();
    for (const HeaderLine& line : lines) {
        if (!sameOrigin &&
            (text::EqualsIgnoreCase(line.name, "Host") || text::EqualsIgnoreCase(line.name, "Authorization")))
            continue;
        if (!Append(list, line.line))
            return false;
    }
    // These checks look at all the caller's lines, including Host or Authorization lines skipped
    // above.
    if (!HasHeader(lines, "Accept") && !Append(list, "Accept:"))
        return false;
    if (!HasHeader(lines, "Expect") && !Append(list, "Expect:"))
        return false;
    if (bodyWithoutPost && !HasHeader(lines, "Content-Type") && !Append(list, "Content-Type:"))
        return false;
    return true;
}

} // namespace tovalen::http
